#include "line_model.h"

#include "decimal.h"
#include "settings.h"

#include <QRegularExpression>
#include <QSqlError>

namespace tarvo::picking {

namespace {

const QStringList headings = {"ORDER",    "",     "DESCRIPTION", "PACK", "SIZE",    "SECTION",
                              "LOCATION", "LINE", "CAT",         "ITEM", "SHIPPED", "EXCEPTION"};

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

} // namespace

LineQuery buildLineQuery(const StationState& state, const MainFields& fields) {
    LineQuery q;
    q.sql = QStringLiteral("SELECT Quantity_Ordered, Delivery_Code, Description, Pack, Size, "
                           "Section, Location, Line_Number, Sales_Category, Item_Number, "
                           "Quantity_Shipped, Exception_Code, Confirmed "
                           "FROM Order_Detail WHERE Order_Number=?");
    q.params << state.orderNumber;
    q.sql += safeCategoryClause(fields.categoryFilterClause);
    if (fields.sectionFilterClause) {
        q.sql += QStringLiteral(" AND Section=?");
        // The empty section is a text: a Null would match no line.
        const QString& section = *fields.sectionFilterClause;
        q.params << (section.isNull() ? QStringLiteral("") : section);
    }
    q.sql += displayCondition(state.lineDisplayMode);
    q.sql += QStringLiteral(" ORDER BY ") + safeSortOrder(fields.lineSortOrder) +
             QStringLiteral(", rowid");
    return q;
}

OrderLine OrderLine::fromRecord(const QSqlRecord& r) {
    return {r.value(0), r.value(1), r.value(2), r.value(3),  r.value(4),  r.value(5), r.value(6),
            r.value(7), r.value(8), r.value(9), r.value(10), r.value(11), r.value(12)};
}

LineModel::LineModel(QObject* parent) : QSqlQueryModel(parent) {}

// The query goes before the connection it runs on.
LineModel::~LineModel() {
    clear();
}

bool LineModel::load(const QString& dbPath, const LineQuery& query, Failure* failure) {
    if (!db_ || dbPath != dbPath_) {
        clear();
        db_.reset();
        auto db = store::Database::open(dbPath, failure);
        if (!db) {
            reset(-1);
            return false;
        }
        db_.emplace(std::move(*db));
        dbPath_ = dbPath;
    }
    QSqlQuery q(QSqlDatabase::database(db_->connectionName(), false));
    bool ok = q.prepare(query.sql);
    for (int i = 0; ok && i < query.params.size(); ++i)
        q.bindValue(i, query.params[i]);
    ok = ok && q.exec();
    if (!ok) {
        if (failure)
            *failure = store::Database::failureOf(q.lastError());
        unload();
        return false;
    }
    setQuery(std::move(q));
    if (lastError().isValid()) {
        if (failure)
            *failure = store::Database::failureOf(lastError());
        unload();
        return false;
    }
    reset(isEmpty() ? -1 : 0);
    return true;
}

void LineModel::unload() {
    clear();
    reset(-1);
}

void LineModel::reset(int current) {
    current_ = current;
    selection_.clear();
    emit currentRowChanged(current_);
    emit selectionChanged();
}

int LineModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

// Numbers as plain digits: no thousands separator, no trailing zeros.
QVariant LineModel::data(const QModelIndex& index, int role) const {
    const QVariant value = QSqlQueryModel::data(index, role);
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
    return QSqlQueryModel::headerData(section, orientation, role);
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
    return OrderLine::fromRecord(record(row));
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
    for (int row = 0;; ++row) {
        while (row >= rowCount() && canFetchMore())
            fetchMore();
        if (row >= rowCount())
            return -1;
        const QVariant cell = record(row).value(int(column));
        if (!cell.isNull() && cell == value)
            return row;
    }
}

int LineModel::findItem(const QVariant& itemNumber) {
    return findFirst(Item, itemNumber);
}

int LineModel::findLine(const QVariant& lineNumber) {
    return findFirst(Line, lineNumber);
}

} // namespace tarvo::picking
