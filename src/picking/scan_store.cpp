#include "picking/scan_store.h"

#include "core/numbers.h"
#include "store/statement.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <utility>

namespace tarvo::picking {

namespace {

const QString lineColumns = QStringLiteral(
    "SELECT rowid, Line_Number, Confirmed, Item_Number, Description, Delivery_Code, "
    "Quantity_Ordered, Quantity_Shipped, CaseCount FROM Order_Detail WHERE Order_Number = ? ");

// The number an entry is compared with. A run of digits stays an exact
// 64-bit integer; any other numeric notation is compared as a double.
std::optional<QVariant> entryNumber(const QString& entry) {
    const QString text = entry.trimmed();
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
    bool ok = false;
    if (whole.match(text).hasMatch()) {
        const qlonglong value = text.toLongLong(&ok);
        return ok ? std::optional<QVariant>(value) : std::nullopt;
    }
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<QVariant>(value) : std::nullopt;
}

// The first row of a query with its values bound, or nothing.
template <typename Read>
auto firstRow(store::Database& db, const QString& sql, const QVariantList& params, Read read)
    -> Lookup<decltype(read(std::declval<store::Statement&>()))> {
    Failure failure;
    store::Statement* statement = store::Statement::kept(db, sql, &failure);
    if (!statement)
        return {std::nullopt, failure};
    for (int i = 0; i < params.size(); ++i)
        statement->bind(i, params[i]);
    Lookup<decltype(read(std::declval<store::Statement&>()))> found;
    if (statement->next(&failure))
        found.found = read(*statement);
    else if (statement->failed())
        found.failure = failure;
    statement->reset();
    return found;
}

// The first line of the order, in the order the lines were loaded, whose
// column holds the value: params are the order number and the value.
Lookup<ScanTargetLine> firstLine(store::Database& db, const QString& column,
                                 const QVariantList& params) {
    std::optional<ScanTargetLine> found;
    bool numbered = true;
    const auto read = firstRow(db,
                               lineColumns + QStringLiteral("AND ") + column +
                                   QStringLiteral(" = ? ORDER BY rowid LIMIT 1"),
                               params, [&](const store::Statement& row) {
                                   numbered = !row.isNull(1);
                                   ScanTargetLine line;
                                   line.rowId = row.integer(0);
                                   line.lineNumber = row.integer(1);
                                   line.confirmed = row.integer(2) != 0;
                                   ScanLine& v = line.values;
                                   v.itemNumber = row.integer(3);
                                   v.description = row.value(4).toString();
                                   v.deliveryCode = row.value(5).toString();
                                   v.ordered = Decimal::fromVariant(row.value(6));
                                   v.shipped = Decimal::fromVariant(row.value(7));
                                   v.caseCount = Decimal::fromVariant(row.value(8));
                                   return line;
                               });
    // A line without a number is refused: the return file could not place it.
    if (read.found && !numbered)
        return {std::nullopt, Failure{94, QStringLiteral("Invalid use of Null")}};
    return read;
}

} // namespace

EntryCheck checkEntry(const QString& text) {
    if (text.trimmed().isEmpty())
        return EntryCheck::Empty;
    return isNumeric(text) ? EntryCheck::Ready : EntryCheck::NotNumeric;
}

Lookup<ScanItem> findScanItem(store::Database& db, qint32 orderNumber, const QString& entry) {
    const std::optional<QVariant> number = entryNumber(entry);
    if (!number)
        return {};
    Lookup<ScanItem> item =
        firstRow(db,
                 QStringLiteral("SELECT Item_Number, Type FROM UPC WHERE Order_Number = ? AND "
                                "UPC_Number = ? ORDER BY rowid LIMIT 1"),
                 {orderNumber, *number}, [](const store::Statement& row) {
                     return ScanItem{row.value(0).toLongLong(), row.value(1).toLongLong()};
                 });
    if (!item.found && !item.failure && entry.size() <= 6)
        item = firstRow(db,
                        QStringLiteral("SELECT Item_Number FROM UPC WHERE Order_Number = ? AND "
                                       "Item_Number = ? LIMIT 1"),
                        {orderNumber, *number}, [](const store::Statement& row) {
                            return ScanItem{row.value(0).toLongLong(), code_type::itemNumber};
                        });
    if (item.found && item.found->itemNumber == 0)
        return {};
    return item;
}

Lookup<ScanTargetLine> findScanLine(store::Database& db, qint32 orderNumber, qint64 itemNumber) {
    return firstLine(db, QStringLiteral("Item_Number"), {orderNumber, itemNumber});
}

Lookup<ScanTargetLine> readLine(store::Database& db, qint32 orderNumber, qint64 rowId) {
    return firstLine(db, QStringLiteral("rowid"), {orderNumber, rowId});
}

bool writeLine(store::Database& db, qint32 orderNumber, qint64 rowId, const LineWrite& write,
               Failure* failure) {
    QStringList columns;
    QVariantList params;
    if (write.shipped) {
        columns << QStringLiteral("Quantity_Shipped = ?");
        params << write.shipped->toDouble();
    }
    if (write.exceptionCode) {
        columns << QStringLiteral("Exception_Code = ?");
        params << *write.exceptionCode;
    }
    if (write.confirmed) {
        columns << QStringLiteral("Confirmed = ?");
        params << (*write.confirmed ? 1 : 0);
    }
    if (columns.isEmpty())
        return true;
    params << orderNumber << rowId;
    // A single statement commits on its own: the line is on disk before the
    // screen shows it changed.
    store::Statement* update = store::Statement::kept(
        db,
        QStringLiteral("UPDATE Order_Detail SET ") + columns.join(QStringLiteral(", ")) +
            QStringLiteral(" WHERE Order_Number = ? AND rowid = ?"),
        failure);
    if (!update)
        return false;
    for (int i = 0; i < params.size(); ++i)
        update->bind(i, params[i]);
    return update->run(failure);
}

} // namespace tarvo::picking
