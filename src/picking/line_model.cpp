#include "picking/line_model.h"

#include "core/decimal.h"
#include "store/settings.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QScopedValueRollback>

#include <algorithm>

namespace tarvo::picking {

namespace {

const QStringList headings = {"ORDER",    "",     "DESCRIPTION", "PACK", "SIZE",    "SECTION",
                              "LOCATION", "LINE", "CAT",         "ITEM", "SHIPPED", "EXCEPTION"};

const QString lineColumns =
    QStringLiteral("Quantity_Ordered, Delivery_Code, Description, Pack, Size, Section, Location, "
                   "Line_Number, Sales_Category, Item_Number, Quantity_Shipped, Exception_Code, "
                   "Confirmed");
constexpr int lineColumnCount = 13;

// The fewest rows the list fetches at a time: more than a screenful.
constexpr int blockRows = 64;

// Every write through the list's connection leaves the written line here;
// one that may add, remove or move lines, or change what they add up to,
// leaves Null.
const char* const trackingSql[] = {
    "PRAGMA temp_store = MEMORY",
    "CREATE TEMP TABLE IF NOT EXISTS written_lines (line INTEGER)",
    "CREATE TEMP TRIGGER IF NOT EXISTS line_written AFTER UPDATE ON main.Order_Detail "
    "BEGIN INSERT INTO written_lines VALUES (new.rowid); END",
    "CREATE TEMP TRIGGER IF NOT EXISTS line_moved AFTER UPDATE OF Order_Number, Line_Number, "
    "Section, Location, Sales_Category, Item_Number, Description, Quantity_Ordered "
    "ON main.Order_Detail BEGIN INSERT INTO written_lines VALUES (NULL); END",
    "CREATE TEMP TRIGGER IF NOT EXISTS line_added AFTER INSERT ON main.Order_Detail "
    "BEGIN INSERT INTO written_lines VALUES (NULL); END",
    "CREATE TEMP TRIGGER IF NOT EXISTS line_removed AFTER DELETE ON main.Order_Detail "
    "BEGIN INSERT INTO written_lines VALUES (NULL); END",
};

// In the order of LineModel::Tracking.
const char* const trackingQueries[] = {
    "PRAGMA data_version",
    "SELECT DISTINCT line FROM temp.written_lines",
    "DELETE FROM temp.written_lines",
    "SELECT 1 FROM temp.written_lines LIMIT 1",
};

// The sort and category texts are the station's own; anything else that
// reached them is not put into the query.
QString safeSortOrder(const QString& order) {
    for (qint16 sort = 0; sort <= 3; ++sort)
        if (order == store::lineSortFor(sort))
            return order;
    return store::lineSortFor(0);
}

QString safeCategoryClause(const QString& clause) {
    static const QRegularExpression form(
        QStringLiteral(R"(^ AND SALES_CATEGORY(=(1[0-2]|[1-9])|<>1)$)"));
    return form.match(clause).hasMatch() ? clause : QString();
}

QString displayCondition(int lineDisplayMode) {
    switch (lineDisplayMode) {
    case 1:
        return QStringLiteral(" AND Confirmed=1");
    case 2:
        return QStringLiteral(" AND Confirmed IS NOT 1");
    case 3:
        return QStringLiteral(" AND Exception_Code<>0");
    default:
        return {};
    }
}

OrderLine lineOf(const store::Statement& row) {
    QVariant v[lineColumnCount];
    for (int i = 0; i < lineColumnCount; ++i)
        v[i] = row.value(i);
    return {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12]};
}

const QVariant& cell(const OrderLine& line, int column) {
    const QVariant* const cells[] = {&line.quantityOrdered,
                                     &line.deliveryCode,
                                     &line.description,
                                     &line.pack,
                                     &line.size,
                                     &line.section,
                                     &line.location,
                                     &line.lineNumber,
                                     &line.salesCategory,
                                     &line.itemNumber,
                                     &line.quantityShipped,
                                     &line.exceptionCode,
                                     &line.confirmed};
    return *cells[column];
}

void bindAll(store::Statement& statement, const QVariantList& params, int first = 0) {
    for (int i = 0; i < params.size(); ++i)
        statement.bind(first + i, params[i]);
}

// Text columns sort as the host's database compares text: without regard to
// letter case (for the letters A to Z).
QString caseBlindOrder(const QString& order) {
    QStringList terms = order.split(QStringLiteral(", "));
    for (QString& term : terms)
        if (term == u"SECTION" || term == u"LOCATION" || term == u"DESCRIPTION")
            term += QStringLiteral(" COLLATE NOCASE");
    return terms.join(QStringLiteral(", "));
}

} // namespace

LineQuery buildLineQuery(const StationState& state, const MainFields& fields) {
    LineQuery q;
    q.where = QStringLiteral("Order_Number=?");
    q.params << state.orderNumber;
    q.where += safeCategoryClause(fields.categoryFilterClause);
    if (fields.sectionFilterClause) {
        q.where += QStringLiteral(" AND Section=? COLLATE NOCASE");
        // The empty section is a text: a Null would match no line.
        const QString& section = *fields.sectionFilterClause;
        q.params << (section.isNull() ? QStringLiteral("") : section);
    }
    q.where += displayCondition(state.lineDisplayMode);
    q.order = caseBlindOrder(safeSortOrder(fields.lineSortOrder));
    q.sql = QStringLiteral("SELECT ") + lineColumns + QStringLiteral(" FROM Order_Detail WHERE ") +
            q.where + QStringLiteral(" ORDER BY ") + q.order + QStringLiteral(", rowid");
    return q;
}

OrderLine OrderLine::fromRecord(const QSqlRecord& r) {
    return {r.value(0), r.value(1), r.value(2), r.value(3),  r.value(4),  r.value(5), r.value(6),
            r.value(7), r.value(8), r.value(9), r.value(10), r.value(11), r.value(12)};
}

namespace {

std::optional<qint64> wholeNumber(const QVariant& value) {
    if (value.typeId() != QMetaType::LongLong)
        return std::nullopt;
    return *static_cast<const qlonglong*>(value.constData());
}

} // namespace

LineModel::Row::Row(qint64 id, OrderLine&& values) : rowid(id) {
    set(std::move(values));
}

void LineModel::Row::set(OrderLine&& values) {
    item = wholeNumber(values.itemNumber);
    lineNumber = wholeNumber(values.lineNumber);
    line = std::make_unique<OrderLine>(std::move(values));
}

LineModel::LineModel(QObject* parent) : QAbstractTableModel(parent) {}

// The statements go before the connection they run on.
LineModel::~LineModel() {
    if (session_)
        session_->removeCloseHooks(this);
    forgetConnection();
}

void LineModel::useSession(store::Session& session) {
    forgetConnection();
    if (session_)
        session_->removeCloseHooks(this);
    session_ = &session;
    session_->addCloseHook(this, [this] { forgetConnection(); });
}

store::Session& LineModel::session() {
    if (!session_) {
        ownSession_ = std::make_unique<store::Session>();
        useSession(*ownSession_);
    }
    return *session_;
}

void LineModel::forgetQuery() {
    fetch_.reset();
    reread_.reset();
    query_.reset();
}

void LineModel::forgetConnection() {
    forgetQuery();
    tracking_.clear();
    db_ = nullptr;
}

store::Database* LineModel::database(const QString& dbPath, Failure* failure) {
    // A file that is gone is gone for the list too, as it is for a new
    // connection: the session opens it afresh, and the list's statements go
    // before the connection does.
    store::Session& lineSession = session();
    lineSession.setPath(dbPath);
    store::Database* db = lineSession.database(failure);
    if (!db)
        return nullptr;
    if (db_ == db)
        return db_;
    forgetConnection();
    for (const char* sql : trackingSql)
        if (!db->exec(QString::fromLatin1(sql), {}, failure))
            return nullptr;
    for (const char* sql : trackingQueries) {
        auto statement = store::Statement::prepare(*db, QString::fromLatin1(sql), failure);
        if (!statement) {
            forgetConnection();
            return nullptr;
        }
        tracking_.push_back(std::move(*statement));
    }
    db_ = db;
    dataVersion_ = -1;
    return db_;
}

std::optional<qint64> LineModel::dataVersion(Failure* failure) {
    store::Statement& version = tracking_[DataVersion];
    std::optional<qint64> value;
    if (version.next(failure))
        value = version.integer(0);
    version.reset();
    return value;
}

// The lines written through this connection since the last call; -1 stands
// for a write that needs the whole list read again.
std::optional<QList<qint64>> LineModel::takeWrittenLines(Failure* failure) {
    store::Statement& written = tracking_[WrittenLines];
    QList<qint64> lines;
    while (written.next(failure))
        lines << (written.isNull(0) ? -1 : written.integer(0));
    const bool failed = written.failed();
    written.reset();
    if (failed || !tracking_[ForgetWritten].run(failure))
        return std::nullopt;
    return lines;
}

// Whether anything was written since the list was read or refreshed.
bool LineModel::writesPending() {
    store::Statement& pending = tracking_[AnyWritten];
    const bool written = pending.next();
    pending.reset();
    return written || dataVersion() != dataVersion_;
}

bool LineModel::load(const QString& dbPath, const LineQuery& query, Failure* failure) {
    if (!database(dbPath, failure)) {
        unload();
        return false;
    }
    const auto version = dataVersion(failure);
    const auto written = version ? takeWrittenLines(failure) : std::nullopt;
    if (!written) {
        unload();
        return false;
    }
    const bool sameLines =
        query_ && *query_ == query && !stale_ && *version == dataVersion_ && !written->contains(-1);
    dataVersion_ = *version;
    // The list goes to its first row before lines leave it, so that the grid
    // need not find a new current line for a line that leaves.
    if (sameLines)
        reset(isEmpty() ? -1 : 0);
    std::optional<bool> refreshed = sameLines ? rereadLines(*written, failure) : false;
    if (!refreshed || !(*refreshed || reload(query, failure))) {
        unload();
        return false;
    }
    reset(isEmpty() ? -1 : 0);
    return true;
}

// Reads the query afresh: its first block of rows.
bool LineModel::reload(const LineQuery& query, Failure* failure) {
    const QScopedValueRollback<bool> busy(changing_, true);
    beginResetModel();
    rows_.clear();
    atEnd_ = false;
    stale_ = false;
    ++generation_;
    if (!query_ || !(*query_ == query)) {
        forgetQuery();
        const QString select = QStringLiteral("SELECT ") + lineColumns;
        const QString from = QStringLiteral(" FROM Order_Detail WHERE ");
        fetch_ = store::Statement::prepare(*db_,
                                           select + QStringLiteral(", rowid") + from + query.where +
                                               QStringLiteral(" ORDER BY ") + query.order +
                                               QStringLiteral(", rowid LIMIT ? OFFSET ?"),
                                           failure);
        reread_ = fetch_ ? store::Statement::prepare(
                               *db_, select + from + QStringLiteral("rowid=? AND ") + query.where,
                               failure)
                         : std::nullopt;
        if (!fetch_ || !reread_) {
            forgetQuery();
            endResetModel();
            return false;
        }
        query_ = query;
    }
    // The first block is part of the reset: no rows are announced inside it.
    auto fetched = readRows(blockRows, {}, failure);
    if (fetched)
        rows_ = std::move(*fetched);
    endResetModel();
    return fetched.has_value();
}

// Re-reads each written line that the list holds, and drops the ones that
// no longer pass its conditions; the rows around them stay as they are.
// False when a written line that the list does not hold belongs in it now:
// only reading afresh finds its place.
std::optional<bool> LineModel::rereadLines(const QList<qint64>& written, Failure* failure) {
    for (const qint64 rowid : written) {
        const auto held = std::find_if(rows_.begin(), rows_.end(),
                                       [rowid](const Row& row) { return row.rowid == rowid; });
        reread_->bind(0, rowid);
        bindAll(*reread_, query_->params, 1);
        std::optional<OrderLine> line;
        if (reread_->next(failure))
            line = lineOf(*reread_);
        const bool failed = reread_->failed();
        reread_->reset();
        if (failed)
            return std::nullopt;
        const int row = int(held - rows_.begin());
        if (held != rows_.end() && line) {
            held->set(std::move(*line));
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        } else if (held != rows_.end()) {
            const QScopedValueRollback<bool> busy(changing_, true);
            beginRemoveRows({}, row, row);
            rows_.erase(held);
            endRemoveRows();
        } else if (line) {
            return false;
        }
    }
    return true;
}

// Reads the next rows of the query after those the list holds; none when
// the read failed.
std::optional<std::vector<LineModel::Row>>
LineModel::readRows(int limit, const std::function<bool(const Row&)>& stopAt, Failure* failure) {
    std::vector<Row> fetched;
    if (atEnd_ || !fetch_)
        return fetched;
    // Rows read while a write is not yet in the list would not line up with
    // it: the next load reads afresh.
    if (writesPending())
        stale_ = true;
    bindAll(*fetch_, query_->params);
    fetch_->bind(int(query_->params.size()), qint64(limit));
    fetch_->bind(int(query_->params.size()) + 1, qint64(rows_.size()));
    bool stopped = false;
    while (!stopped && fetch_->next(failure)) {
        fetched.emplace_back(fetch_->integer(lineColumnCount), lineOf(*fetch_));
        stopped = stopAt && stopAt(fetched.back());
    }
    const bool failed = fetch_->failed();
    fetch_->reset();
    if (failed)
        return std::nullopt;
    if (!stopped)
        atEnd_ = limit < 0 || int(fetched.size()) < limit;
    return fetched;
}

bool LineModel::fetch(int limit, const std::function<bool(const Row&)>& stopAt, Failure* failure) {
    // A view may ask for more while the rows of this fetch are announced:
    // they are not in the list yet, and the same block would come twice.
    if (changing_)
        return true;
    const QScopedValueRollback<bool> busy(changing_, true);
    auto fetched = readRows(limit, stopAt, failure);
    if (!fetched)
        return false;
    if (fetched->empty())
        return true;
    const int first = int(rows_.size());
    beginInsertRows({}, first, first + int(fetched->size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(fetched->begin()),
                 std::make_move_iterator(fetched->end()));
    endInsertRows();
    return true;
}

void LineModel::unload() {
    const QScopedValueRollback<bool> busy(changing_, true);
    beginResetModel();
    rows_.clear();
    atEnd_ = true;
    forgetQuery();
    endResetModel();
    reset(-1);
}

void LineModel::reset(int current) {
    current_ = current;
    selection_.clear();
    emit currentRowChanged(current_);
    emit selectionChanged();
}

int LineModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int LineModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

bool LineModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !atEnd_ && !changing_;
}

// Each fetch reads as many rows as the list holds, a block at the least:
// the query skips the rows held to reach the next ones, and blocks of one
// size would make fetching a long list to its end take the square of its
// length.
void LineModel::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid())
        fetch(std::max(blockRows, int(rows_.size())));
}

// Numbers as plain digits: no thousands separator, no trailing zeros.
QVariant LineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant& value = cell(*rows_[index.row()].line, index.column());
    if (role != Qt::DisplayRole || value.isNull())
        return value;
    switch (index.column()) {
    case Ordered:
    case Shipped:
        return Decimal::fromVariant(value).toString();
    case Line:
    case Category:
    case Item:
    case Exception:
        return value.toString();
    default:
        return value;
    }
}

QVariant LineModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < ColumnCount)
        return headings[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

void LineModel::setCurrentRow(int row) {
    const int valid = row >= 0 && row < rowCount() ? row : -1;
    if (valid == current_)
        return;
    current_ = valid;
    emit currentRowChanged(current_);
}

std::optional<OrderLine> LineModel::currentLine() const {
    if (current_ < 0)
        return std::nullopt;
    return line(current_);
}

OrderLine LineModel::line(int row) const {
    if (row < 0 || row >= rowCount())
        return {};
    return *rows_[row].line;
}

qint64 LineModel::rowId(int row) const {
    return row < 0 || row >= rowCount() ? 0 : rows_[row].rowid;
}

void LineModel::addToSelection(int row) {
    if (row < 0 || row >= rowCount() || selection_.contains(row))
        return;
    selection_.append(row);
    emit selectionChanged();
}

void LineModel::setCurrentSelection() {
    if (!selection_.isEmpty())
        selection_.removeFirst();
    if (current_ >= 0 && !selection_.contains(current_))
        selection_.append(current_);
    emit selectionChanged();
}

int LineModel::findFirst(Column column, const QVariant& value) {
    // Whole numbers, as the item and line columns hold them, compare as such.
    const bool whole = value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong;
    const qint64 wanted = whole ? value.toLongLong() : 0;
    auto matches = [&](const Row& row) {
        const std::optional<qint64>& key = column == Item ? row.item : row.lineNumber;
        if (whole && key)
            return *key == wanted;
        const QVariant& c = cell(*row.line, column);
        return !c.isNull() && c == value;
    };
    return findFirst(matches);
}

int LineModel::findFirst(const std::function<bool(const Row&)>& matches) {
    for (std::size_t row = 0; row < rows_.size(); ++row)
        if (matches(rows_[row]))
            return int(row);
    const std::size_t before = rows_.size();
    if (!fetch(-1, matches))
        return -1;
    return rows_.size() > before && matches(rows_.back()) ? int(rows_.size()) - 1 : -1;
}

int LineModel::findItem(const QVariant& itemNumber) {
    return findFirst(Item, itemNumber);
}

int LineModel::findLine(const QVariant& lineNumber) {
    return findFirst(Line, lineNumber);
}

int LineModel::findRowId(qint64 rowId) {
    return findFirst([rowId](const Row& row) { return row.rowid == rowId; });
}

} // namespace tarvo::picking
