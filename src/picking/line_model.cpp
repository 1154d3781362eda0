#include "picking/line_model.h"

#include "core/decimal.h"

#include <QFileInfo>
#include <QScopedValueRollback>

#include <algorithm>

namespace tarvo::picking {

namespace {

const QStringList headings = {"ORDER",    "",     "DESCRIPTION", "PACK", "SIZE",    "SECTION",
                              "LOCATION", "LINE", "CAT",         "ITEM", "SHIPPED", "EXCEPTION"};

// The fewest rows the list fetches at a time: more than a screenful.
constexpr int blockRows = 64;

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
    pages_.reset();
    query_.reset();
}

void LineModel::forgetConnection() {
    forgetQuery();
    writes_.reset();
    db_ = nullptr;
}

Result<store::Database*> LineModel::database(const QString& dbPath) {
    // A file that is gone is gone for the list too, as it is for a new
    // connection: the session opens it afresh, and the list's statements go
    // before the connection does.
    store::Session& lineSession = session();
    lineSession.setPath(dbPath);
    const Result<store::Database*> db = lineSession.database();
    if (!db)
        return db;
    if (db_ == *db)
        return db_;
    forgetConnection();
    auto writes = store::LineWrites::install(**db);
    if (!writes)
        return writes.failure();
    writes_.emplace(std::move(*writes));
    db_ = *db;
    dataVersion_ = -1;
    return db_;
}

Result<void> LineModel::load(const QString& dbPath, const LineQuery& query) {
    Result<void> loaded = loadLines(dbPath, query);
    if (!loaded)
        unload();
    return loaded;
}

// The load without the empty list its failure leaves.
Result<void> LineModel::loadLines(const QString& dbPath, const LineQuery& query) {
    if (const auto db = database(dbPath); !db)
        return db.failure();
    const Result<qint64> version = writes_->dataVersion();
    if (!version)
        return version.failure();
    const Result<QList<qint64>> written = writes_->take();
    if (!written)
        return written.failure();
    const bool sameLines =
        query_ && *query_ == query && !stale_ && *version == dataVersion_ && !written->contains(-1);
    dataVersion_ = *version;
    // The list goes to its first row before lines leave it, so that the grid
    // need not find a new current line for a line that leaves.
    if (sameLines)
        reset(isEmpty() ? -1 : 0);
    const Result<bool> refreshed = sameLines ? rereadLines(*written) : Result<bool>(false);
    if (!refreshed)
        return refreshed.failure();
    if (!*refreshed)
        if (auto reloaded = reload(query); !reloaded)
            return reloaded;
    reset(isEmpty() ? -1 : 0);
    return {};
}

// Reads the query afresh: its first block of rows.
Result<void> LineModel::reload(const LineQuery& query) {
    const QScopedValueRollback<bool> busy(changing_, true);
    beginResetModel();
    rows_.clear();
    atEnd_ = false;
    stale_ = false;
    ++generation_;
    if (!query_ || !(*query_ == query)) {
        forgetQuery();
        auto pages = store::LinePages::prepare(*db_, query);
        if (!pages) {
            forgetQuery();
            endResetModel();
            return pages.failure();
        }
        pages_.emplace(std::move(*pages));
        query_ = query;
    }
    // The first block is part of the reset: no rows are announced inside it.
    auto fetched = readRows(blockRows, {});
    if (fetched)
        rows_ = std::move(*fetched);
    endResetModel();
    if (!fetched)
        return fetched.failure();
    return {};
}

// Re-reads each written line that the list holds, and drops the ones that
// no longer pass its conditions; the rows around them stay as they are.
// False when a written line that the list does not hold belongs in it now:
// only reading afresh finds its place.
Result<bool> LineModel::rereadLines(const QList<qint64>& written) {
    for (const qint64 rowid : written) {
        const auto held = std::find_if(rows_.begin(), rows_.end(),
                                       [rowid](const Row& row) { return row.rowid == rowid; });
        auto reread = pages_->reread(rowid);
        if (!reread)
            return reread.failure();
        std::optional<OrderLine>& line = *reread;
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

// Reads the next rows of the query after those the list holds.
Result<std::vector<LineModel::Row>>
LineModel::readRows(int limit, const std::function<bool(const Row&)>& stopAt) {
    std::vector<Row> fetched;
    if (atEnd_ || !pages_)
        return fetched;
    // Rows read while a write is not yet in the list would not line up with
    // it: the next load reads afresh.
    if (writes_->pendingSince(dataVersion_))
        stale_ = true;
    bool stopped = false;
    const Result<void> read =
        pages_->read(limit, qint64(rows_.size()), [&](qint64 rowid, OrderLine&& line) {
            fetched.emplace_back(rowid, std::move(line));
            stopped = stopAt && stopAt(fetched.back());
            return stopped;
        });
    if (!read)
        return read.failure();
    if (!stopped)
        atEnd_ = limit < 0 || int(fetched.size()) < limit;
    return fetched;
}

Result<void> LineModel::fetch(int limit, const std::function<bool(const Row&)>& stopAt) {
    // A view may ask for more while the rows of this fetch are announced:
    // they are not in the list yet, and the same block would come twice.
    if (changing_)
        return {};
    const QScopedValueRollback<bool> busy(changing_, true);
    auto fetched = readRows(limit, stopAt);
    if (!fetched)
        return fetched.failure();
    if (fetched->empty())
        return {};
    const int first = int(rows_.size());
    beginInsertRows({}, first, first + int(fetched->size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(fetched->begin()),
                 std::make_move_iterator(fetched->end()));
    endInsertRows();
    return {};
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
    // A block that cannot be read is not shown; the next ask tries again.
    if (!parent.isValid())
        (void)fetch(std::max(blockRows, int(rows_.size())));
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
