/*
 * Reads and writes the lines of one order on a Database connection: it looks up item codes, finds
 * and updates single lines, and adds up quantities and progress. Single-row lookups go through
 * firstRow and so have three outcomes: a failure, an empty optional when nothing matches, or the
 * value. Most queries run on statements kept by the connection and used again by later calls, so a
 * reading function takes its values out and then resets the statement before it returns. The sums
 * work line by line through addLineQuantity and end with addOtherPieces, two steps the line reader
 * also uses for its own pass.
 */
#include "store/order_lines.h"

#include "store/statement.h"

#include <QStringList>

#include <cmath>
#include <utility>

namespace tarvo::store {

namespace {

// firstLine reads these columns by position, from 0 for rowid to 8 for CaseCount, so a change of
// order here needs the same change there. The closing space matters, because AND is appended
// directly.
const QString lineColumns = QStringLiteral(
    "SELECT rowid, Line_Number, Confirmed, Item_Number, Description, Delivery_Code, "
    "Quantity_Ordered, Quantity_Shipped, CaseCount FROM Order_Detail WHERE Order_Number = ? ");

// The first row of a kept query with its values bound, or nothing.
template <typename Read>
auto firstRow(Database& db, const QString& sql, const QVariantList& params, Read read)
    -> Result<std::optional<decltype(read(std::declval<Statement&>()))>> {
    using Row = decltype(read(std::declval<Statement&>()));
    const Result<Statement*> kept = Statement::kept(db, sql);
    if (!kept)
        return kept.failure();
    Statement* statement = *kept;
    // Parameters count from 0 and follow the question marks in the SQL text, so the order number
    // comes first in every list passed here.
    for (int i = 0; i < params.size(); ++i)
        statement->bind(i, params[i]);
    const Result<bool> row = statement->next();
    std::optional<Row> found;
    // The row has to be read before the reset, which ends it. The reset then runs for a row, no
    // row and a failure alike; a statement left in the middle of its query would keep its read
    // open on the connection.
    if (row && *row)
        found = read(*statement);
    statement->reset();
    if (!row)
        return row.failure();
    return found;
}

// The first line of the order, in the order the lines were loaded, whose
// column holds the value: params are the order number and the value.
Result<std::optional<ScanTargetLine>> firstLine(Database& db, const QString& column,
                                                const QVariantList& params) {
    // Set from inside the reader because lineNumber is a plain integer and cannot show that the
    // column was Null. It stays true when no line matches, so that case still returns an empty
    // optional and not the failure below.
    bool numbered = true;
    auto read = firstRow(db,
                         lineColumns + QStringLiteral("AND ") + column +
                             QStringLiteral(" = ? ORDER BY rowid LIMIT 1"),
                         params, [&](const Statement& row) {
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
    if (read && *read && !numbered)
        return Failure{94, QStringLiteral("Invalid use of Null")};
    return read;
}

} // namespace

// When a code occurs more than once in the order, the row with the lowest rowid decides.
Result<std::optional<ItemCode>> findItemByCode(Database& db, qint32 orderNumber,
                                               const QVariant& code) {
    return firstRow(db,
                    QStringLiteral("SELECT Item_Number, Type FROM UPC WHERE Order_Number = ? AND "
                                   "UPC_Number = ? ORDER BY rowid LIMIT 1"),
                    {orderNumber, code}, [](const Statement& row) {
                        return ItemCode{row.value(0).toLongLong(), row.value(1).toLongLong()};
                    });
}

Result<std::optional<qint64>> findCodedItem(Database& db, qint32 orderNumber,
                                            const QVariant& itemNumber) {
    // No sort is needed: whichever row matches holds the item number that was asked for.
    return firstRow(db,
                    QStringLiteral("SELECT Item_Number FROM UPC WHERE Order_Number = ? AND "
                                   "Item_Number = ? LIMIT 1"),
                    {orderNumber, itemNumber},
                    [](const Statement& row) { return qint64(row.value(0).toLongLong()); });
}

// An item may stand on several lines; the one with the lowest rowid is returned, whether or not it
// is confirmed.
Result<std::optional<ScanTargetLine>> firstLineOfItem(Database& db, qint32 orderNumber,
                                                      qint64 itemNumber) {
    return firstLine(db, QStringLiteral("Item_Number"), {orderNumber, itemNumber});
}

// The order number is still a condition, so a rowid that belongs to another order finds nothing.
Result<std::optional<ScanTargetLine>> lineWithRowId(Database& db, qint32 orderNumber,
                                                    qint64 rowId) {
    return firstLine(db, QStringLiteral("rowid"), {orderNumber, rowId});
}

// Changes only the fields that are set. Where LineWrites is installed on the connection, its
// trigger records the rowid; none of these three columns is among those that mark the whole list
// for reading again.
Result<void> writeLine(Database& db, qint32 orderNumber, qint64 rowId, const LineWrite& write) {
    // Both lists grow in step, so each value meets its own question mark. With shipped and
    // confirmed set, the text has "Quantity_Shipped = ?, Confirmed = ?" and the parameters are
    // quantity, 1 or 0, order number, rowid.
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
    // Without a column the UPDATE would not be valid SQL, so a write with nothing set succeeds
    // without reaching the database.
    if (columns.isEmpty())
        return {};
    params << orderNumber << rowId;
    // A single statement commits on its own: the line is on disk before the
    // screen shows it changed.
    const Result<Statement*> update = Statement::kept(
        db, QStringLiteral("UPDATE Order_Detail SET ") + columns.join(QStringLiteral(", ")) +
                QStringLiteral(" WHERE Order_Number = ? AND rowid = ?"));
    if (!update)
        return update.failure();
    for (int i = 0; i < params.size(); ++i)
        (*update)->bind(i, params[i]);
    // An UPDATE that matches no row is no error in SQLite, so success alone does not prove that a
    // line changed.
    return (*update)->run();
}

Result<OrderHeader> readOrderHeader(Database& db, qint32 orderNumber) {
    // The columns in the order of OrderHeader.
    const Result<Statement*> kept = Statement::kept(
        db,
        QStringLiteral("SELECT Order_Date, C_Number, C_Name, C_Address, C_City, C_State, C_Zip, "
                       "C_Truck, C_Stop, C_RouteName, C_TaxState, C_TaxCounty, C_TaxCity, "
                       "Order_Location, FileCount, FileCountTotal, PickArea, Bundles01 "
                       "FROM Order_Header WHERE Order_Number=? LIMIT 1"));
    if (!kept)
        return kept.failure();
    Statement* header = *kept;
    header->bind(0, qint64(orderNumber));
    const Result<bool> row = header->next();
    if (!row || !*row) {
        header->reset();
        if (!row)
            return row.failure();
        return Failure{3021, QStringLiteral("No header row for order %1").arg(orderNumber)};
    }
    auto v = [header](int column) { return header->value(column); };
    // Filled by position from the 18 selected columns, and before the reset, after which the row
    // can no longer be read.
    OrderHeader read{v(0), v(1),  v(2),  v(3),  v(4),  v(5),  v(6),  v(7),  v(8),
                     v(9), v(10), v(11), v(12), v(13), v(14), v(15), v(16), v(17)};
    header->reset();
    return read;
}

Result<PieceTotals> sumLineQuantities(Database& db, qint32 orderNumber, LineQuantity quantity) {
    const QString column = quantity == LineQuantity::Ordered ? QStringLiteral("Quantity_Ordered")
                                                             : QStringLiteral("Quantity_Shipped");
    // The order tables hold one order: reading the table through is quicker
    // than going through an index and back to the table for every line.
    auto q = Statement::prepare(db, QStringLiteral("SELECT Sales_Category, %1 FROM Order_Detail "
                                                   "NOT INDEXED WHERE Order_Number=?")
                                        .arg(column));
    if (!q)
        return q.failure();
    q->bind(0, qint64(orderNumber));
    PieceTotals totals;
    Result<bool> row = false;
    while ((row = q->next()) && *row)
        addLineQuantity(totals, *q, 0);
    if (!row)
        return row.failure();
    addOtherPieces(totals);
    return totals;
}

// The quantity must be the column right after the category: sumLineQuantities passes 0 and has it
// in column 1, the line reader passes 2 and has it in column 3.
void addLineQuantity(PieceTotals& totals, const Statement& row, int category) {
    // Whole numbers and reals, as the columns hold them, are read without
    // a QVariant; anything else as before.
    qlonglong slot = 0;
    bool ok = row.type(category) == Statement::Type::Integer;
    if (ok)
        slot = row.integer(category);
    else if (!row.isNull(category))
        slot = row.value(category).toLongLong(&ok);
    // slot indexes categoryPieces, so this check also guards the array bounds. A line whose
    // category is Null, not a number or outside 0 to 12 counts in no sum.
    if (!ok || slot < 0 || slot > 12)
        return;
    const int quantity = category + 1;
    switch (row.type(quantity)) {
    case Statement::Type::Real:
        // Rounds to the nearest whole unit of Decimal before adding, so the floating-point error
        // of single lines does not build up over the order.
        totals.categoryPieces[slot] +=
            Decimal::fromUnits(std::llround(row.real(quantity) * Decimal::Scale));
        break;
    case Statement::Type::Null:
        break;
    default:
        totals.categoryPieces[slot] += Decimal::fromVariant(row.value(quantity));
    }
}

// Call once, after the last line: it adds to otherPieces, so a second call would count the slots
// twice. Slots 0 and 1 are left out; with 2, 5, 3 and 4 pieces in slots 0, 1, 2 and 12, it adds 7.
void addOtherPieces(PieceTotals& totals) {
    for (int slot = 2; slot <= 12; ++slot)
        totals.otherPieces += totals.categoryPieces[slot];
}

// Each group gives one spelling of its section. Lines with a Null section form a group of their
// own, which comes first as a null value; an empty text is a separate entry.
Result<QVariantList> orderSections(Database& db, qint32 orderNumber) {
    // Sections that differ in letter case only are one section, as the
    // filter finds them.
    const auto rows = db.select(QStringLiteral("SELECT MIN(Section) FROM Order_Detail WHERE "
                                               "Order_Number=? GROUP BY Section COLLATE NOCASE "
                                               "ORDER BY 1 COLLATE NOCASE"),
                                {orderNumber});
    if (!rows)
        return rows.failure();
    QVariantList sections;
    for (const auto& row : *rows)
        sections << row.value(0);
    return sections;
}

Result<LineProgress> lineProgress(Database& db, qint32 orderNumber) {
    // Counted after every scan: kept prepared, and read through the table,
    // which holds the one order, as the sums are.
    auto counted = firstRow(db,
                            QStringLiteral("SELECT count(*), total(Confirmed=1) FROM Order_Detail "
                                           "NOT INDEXED WHERE Order_Number=?"),
                            {orderNumber}, [](const Statement& row) {
                                // The columns are swapped here, as LineProgress takes the
                                // confirmed count first. Lines with Confirmed at 1, 1, 0, Null and
                                // 1 give 3 of 5, since total() skips the Null; for an order
                                // without lines it gives 0, where sum() would give Null.
                                return LineProgress{row.integer(1), row.integer(0)};
                            });
    if (!counted)
        return counted.failure();
    return counted->value_or(LineProgress());
}

} // namespace tarvo::store
