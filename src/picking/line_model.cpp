#include "picking/line_model.h"

#include "core/decimal.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace tarvo::picking {

namespace {

const QStringList headings = {"ORDER",    "",     "DESCRIPTION", "PACK", "SIZE",    "SECTION",
                              "LOCATION", "LINE", "CAT",         "ITEM", "SHIPPED", "EXCEPTION"};

// The rows whose lines are read together: more than a screenful.
constexpr int blockRows = 64;
// The rows whose keys one turn of an idle screen reads, of those a load of
// the first rows left.
constexpr qint64 keysAtATurn = 4096;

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

LineModel::Row::Row(qint64 id, const QVariant& itemNumber, const QVariant& number) : rowid(id) {
    setKeys(itemNumber, number);
}

void LineModel::Row::setKeys(const QVariant& itemNumber, const QVariant& number) {
    item = wholeNumber(itemNumber);
    lineNumber = wholeNumber(number);
    otherItem = !item && !itemNumber.isNull();
    otherLineNumber = !lineNumber && !number.isNull();
}

void LineModel::Row::set(OrderLine&& values) {
    setKeys(values.itemNumber, values.lineNumber);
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
    Result<void> loaded = loadLines(dbPath, query, std::nullopt);
    if (!loaded)
        unload();
    return loaded;
}

Result<void> LineModel::loadFirstRows(const QString& dbPath, const LineQuery& query, int listed) {
    Result<void> loaded = loadLines(dbPath, query, listed);
    if (!loaded)
        unload();
    return loaded;
}

// The load without the empty list its failure leaves.
Result<void> LineModel::loadLines(const QString& dbPath, const LineQuery& query,
                                  std::optional<int> listed) {
    if (const auto db = database(dbPath); !db)
        return db.failure();
    const Result<qint64> version = writes_->dataVersion();
    if (!version)
        return version.failure();
    const Result<QList<qint64>> written = writes_->take();
    if (!written)
        return written.failure();
    const bool sameLines = query_ && *query_ == query && !stale_ && !keysPending_ &&
                           *version == dataVersion_ && !written->contains(-1);
    dataVersion_ = *version;
    // The line written is most often the one the list stood on.
    const int near = current_;
    // The list goes to its first row before lines leave it, so that the grid
    // need not find a new current line for a line that leaves.
    if (sameLines)
        reset(isEmpty() ? -1 : 0);
    const Result<bool> refreshed = sameLines ? rereadLines(*written, near) : Result<bool>(false);
    if (!refreshed)
        return refreshed.failure();
    if (!*refreshed)
        if (auto reloaded = reload(query, listed); !reloaded)
            return reloaded;
    reset(isEmpty() ? -1 : 0);
    return {};
}

// Reads the query afresh: where each of its lines stands, or only the first
// block of them and how many there are.
Result<void> LineModel::reload(const LineQuery& query, std::optional<int> listed) {
    beginResetModel();
    clearRows();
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
    const auto add = [this](qint64 rowid, const QVariant& item, const QVariant& line) {
        shown_.push_back(std::uint32_t(read_.size()));
        read_.emplace_back(rowid, item, line);
    };
    // The first rows of the query are read with it left open, for the rest
    // to follow from where they end.
    pages_->stopKeys();
    Result<void> read;
    if (!listed)
        read = pages_->readKeys(add);
    else if (const Result<bool> first = pages_->readMoreKeys(add, blockRows); !first)
        read = first.failure();
    if (read && listed && *listed > int(shown_.size())) {
        keysPending_ = true;
        listed_ = *listed;
    }
    if (!read)
        clearRows();
    endResetModel();
    // The rows not yet read, then the index, follow once the screen is
    // idle, before a scan looks for a row: in a long order that takes a few
    // frames' time. The events come after the screen's own posted events;
    // a screen that has not painted yet holds them (holdIdleTurns).
    if (read)
        postIdleTurn();
    return read;
}

void LineModel::holdIdleTurns(bool held) {
    idleTurnsHeld_ = held;
    if (!held && std::exchange(idleTurnWanted_, false))
        postIdleTurn();
}

void LineModel::postIdleTurn() {
    if (idleTurnsHeld_) {
        idleTurnWanted_ = true;
        return;
    }
    if (idleTurnPosted_)
        return;
    idleTurnPosted_ = true;
    QCoreApplication::postEvent(this, new QEvent(indexEvent()), Qt::LowEventPriority - 1);
}

void LineModel::readAllKeys() {
    readRestOfKeys();
    (void)keyIndex();
}

// The rows read are kept, with the lines read for them. The rest of the
// keys follow from where the query, left open, ended; when it was not left
// open, or something was written since the load, they are those of the same
// query read again from its start: when nothing was written, its first rows
// are the rows read. Otherwise the rows may not line up, as lines read
// after a write do not: the list keeps its length, and the next load reads
// it afresh.
void LineModel::readRestOfKeys(qint64 most) const {
    if (!keysPending_)
        return;
    const std::size_t listed = std::size_t(listed_);
    const bool written = writes_ && writes_->pendingSince(dataVersion_);
    // The keys follow from where the last reading of them ended, while
    // nothing was written since the load.
    if (!written && pages_ && pages_->keysUnderway()) {
        const std::size_t left = listed - shown_.size();
        const Result<bool> ended = pages_->readMoreKeys(
            [this](qint64 rowid, const QVariant& item, const QVariant& line) {
                shown_.push_back(std::uint32_t(read_.size()));
                read_.emplace_back(rowid, item, line);
            },
            most < 0 ? qint64(left) : std::min(most, qint64(left)));
        if (ended && !*ended && shown_.size() < listed)
            return;
        // Every row counted was read: the query must list no more.
        bool end = ended && *ended;
        if (ended && !end && shown_.size() == listed) {
            const Result<bool> past =
                pages_->readMoreKeys([](qint64, const QVariant&, const QVariant&) {}, 1);
            end = past && *past;
        }
        if (end && shown_.size() == listed) {
            keysPending_ = false;
            return;
        }
        // Otherwise the rows read are checked against the query from its
        // start, as below.
    }
    keysPending_ = false;
    const std::size_t first = shown_.size();
    std::size_t at = 0;
    bool lineUp = !written;
    const Result<void> read =
        pages_ ? pages_->readKeys([&](qint64 rowid, const QVariant& item, const QVariant& line) {
            if (at < first) {
                lineUp = lineUp && read_[at].rowid == rowid;
            } else if (at < listed) {
                shown_.push_back(std::uint32_t(read_.size()));
                read_.emplace_back(rowid, item, line);
            }
            ++at;
        })
               : Result<void>(Failure());
    // Rows that could not be read show empty, as lines that cannot be read
    // do.
    while (shown_.size() < listed) {
        shown_.push_back(std::uint32_t(read_.size()));
        read_.emplace_back(0, QVariant(), QVariant());
    }
    if (!read || !lineUp || at != listed)
        stale_ = true;
}

QEvent::Type LineModel::indexEvent() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// Each turn reads a slice of the rows not yet read, so that the screen
// keeps answering; the last one indexes the rows.
bool LineModel::event(QEvent* event) {
    if (event->type() != indexEvent())
        return QAbstractTableModel::event(event);
    idleTurnPosted_ = false;
    if (keysPending_) {
        readRestOfKeys(keysAtATurn);
        postIdleTurn();
        return true;
    }
    // Built for the rows of the last load, if no look has built it yet.
    (void)keyIndex();
    return true;
}

// Re-reads each written line that the list holds, and drops the ones that
// no longer pass its conditions; the rows around them stay as they are. The
// row `near` is looked at first.
// False when a written line that the list does not hold belongs in it now:
// only reading afresh finds its place.
Result<bool> LineModel::rereadLines(const QList<qint64>& written, int near) {
    for (const qint64 rowid : written) {
        const bool atNear =
            near >= 0 && near < rowCount() && rowAt(std::size_t(near)).rowid == rowid;
        const int row = atNear ? near : findRowId(rowid);
        auto reread = pages_->reread(rowid);
        if (!reread)
            return reread.failure();
        std::optional<OrderLine>& line = *reread;
        if (row >= 0 && line) {
            Row& held = rowAt(std::size_t(row));
            const auto item = held.item;
            const auto number = held.lineNumber;
            held.set(std::move(*line));
            // Numbers that changed are found again from all rows.
            if (held.item != item || held.lineNumber != number || held.otherItem ||
                held.otherLineNumber)
                keys_.reset();
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        } else if (row >= 0) {
            beginRemoveRows({}, row, row);
            dropRow(row);
            endRemoveRows();
        } else if (line) {
            return false;
        }
    }
    return true;
}

// A line that no longer passes the query's conditions, written since the
// list last took in its writes, shows empty until then.
const OrderLine& LineModel::lineAt(int row) const {
    return lineIn(row, blockRows);
}

// A line asked for on its own, as a scan asks for the line it moved to: a
// view draws the rows around it, if ever, with the rest of their block.
const OrderLine& LineModel::lineAlone(int row) const {
    return lineIn(row, 1);
}

// The line of a row, read with the rows of its block of `rows` not read yet.
const OrderLine& LineModel::lineIn(int row, int rows) const {
    const std::size_t first = std::size_t(row - row % rows);
    if (first + std::size_t(rows) > shown_.size())
        readRestOfKeys();
    Row& wanted = rowAt(std::size_t(row));
    if (wanted.line)
        return *wanted.line;
    // Lines read while a write is not yet in the list would not line up
    // with it: the next load reads afresh.
    if (writes_ && writes_->pendingSince(dataVersion_))
        stale_ = true;
    const std::size_t end = std::min(shown_.size(), first + std::size_t(rows));
    if (pages_ && rows == 1) {
        if (auto read = pages_->reread(wanted.rowid); read && *read)
            wanted.line = std::make_unique<OrderLine>(std::move(**read));
    } else if (pages_) {
        std::vector<qint64> unread;
        for (std::size_t at = first; at < end; ++at)
            if (!rowAt(at).line)
                unread.push_back(rowAt(at).rowid);
        (void)pages_->readLines(unread, [&](qint64 rowid, OrderLine&& line) {
            for (std::size_t at = first; at < end; ++at)
                if (Row& held = rowAt(at); held.rowid == rowid && !held.line) {
                    held.line = std::make_unique<OrderLine>(std::move(line));
                    return;
                }
        });
    }
    // A line that cannot be read shows empty, and is read again by the next
    // load.
    for (std::size_t at = first; at < end; ++at)
        if (Row& held = rowAt(at); !held.line) {
            stale_ = true;
            held.line = std::make_unique<OrderLine>();
        }
    return *wanted.line;
}

void LineModel::unload() {
    beginResetModel();
    clearRows();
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
    if (parent.isValid())
        return 0;
    return keysPending_ ? listed_ : int(shown_.size());
}

int LineModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

// Numbers as plain digits: no thousands separator, no trailing zeros.
QVariant LineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant& value = cell(lineAt(index.row()), index.column());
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
    return lineAlone(row);
}

qint64 LineModel::rowId(int row) const {
    if (row < 0 || row >= rowCount())
        return 0;
    if (std::size_t(row) >= shown_.size())
        readRestOfKeys();
    return rowAt(std::size_t(row)).rowid;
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
    if (whole && (column == Item || column == Line)) {
        const KeyIndex& keys = keyIndex();
        // Rows whose number is some other value are compared one by one.
        if (!(column == Item ? keys.otherItem : keys.otherLine)) {
            return firstShown(column == Item ? keys.item : keys.line, wanted);
        }
    }
    auto matches = [&](const Row& row, int position) {
        const bool item = column == Item;
        if (const std::optional<qint64>& key = item ? row.item : row.lineNumber)
            return whole ? *key == wanted : QVariant(qlonglong(*key)) == value;
        // A Null matches nothing; any other value is compared as it is.
        if (!(item ? row.otherItem : row.otherLineNumber))
            return false;
        const QVariant& c = cell(lineAt(position), column);
        return !c.isNull() && c == value;
    };
    return findFirst(matches);
}

int LineModel::findFirst(const std::function<bool(const Row&, int position)>& matches) {
    readRestOfKeys();
    for (std::size_t row = 0; row < shown_.size(); ++row)
        if (matches(rowAt(row), int(row)))
            return int(row);
    return -1;
}

int LineModel::positionOf(std::uint32_t readRow) const {
    const auto before = std::lower_bound(dropped_.begin(), dropped_.end(), readRow);
    return int(readRow) - int(before - dropped_.begin());
}

void LineModel::dropRow(int position) {
    const std::uint32_t readRow = shown_[std::size_t(position)];
    shown_.erase(shown_.begin() + position);
    dropped_.insert(std::upper_bound(dropped_.begin(), dropped_.end(), readRow), readRow);
    Row& row = read_[readRow];
    row.line.reset();
    row.dropped = true;
}

void LineModel::clearRows() {
    keysPending_ = false;
    listed_ = 0;
    read_.clear();
    shown_.clear();
    dropped_.clear();
    keys_.reset();
}

const LineModel::KeyIndex& LineModel::keyIndex() {
    readRestOfKeys();
    if (keys_)
        return *keys_;
    KeyIndex& keys = keys_.emplace();
    keys.rowid.reserve(shown_.size());
    for (const std::uint32_t readRow : shown_) {
        const Row& row = read_[readRow];
        keys.rowid.push_back({row.rowid, readRow});
        if (row.item)
            keys.item.push_back({*row.item, readRow});
        if (row.lineNumber)
            keys.line.push_back({*row.lineNumber, readRow});
        keys.otherItem = keys.otherItem || row.otherItem;
        keys.otherLine = keys.otherLine || row.otherLineNumber;
    }
    for (std::vector<Keyed>* sorted : {&keys.rowid, &keys.item, &keys.line})
        std::sort(sorted->begin(), sorted->end());
    return keys;
}

int LineModel::firstShown(const std::vector<Keyed>& keys, qint64 number) const {
    for (auto at = std::lower_bound(keys.begin(), keys.end(), Keyed{number, 0});
         at != keys.end() && at->number == number; ++at)
        if (!read_[at->readRow].dropped)
            return positionOf(at->readRow);
    return -1;
}

int LineModel::findItem(const QVariant& itemNumber) {
    return findFirst(Item, itemNumber);
}

int LineModel::findLine(const QVariant& lineNumber) {
    return findFirst(Line, lineNumber);
}

int LineModel::findRowId(qint64 rowId) {
    return firstShown(keyIndex().rowid, rowId);
}

} // namespace tarvo::picking
