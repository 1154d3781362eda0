#pragma once

#include "core/category_totals.h"
#include "core/decimal.h"
#include "core/result.h"
#include "store/database.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace tarvo::store {

// The named reads and writes of the order in hand (Order_Header,
// Order_Detail, UPC) that the scan, the manual confirm and the order's
// screen run. The per-scan ones run on statements kept prepared on the
// connection.

// The item and Type of the order's first code, in load order, that equals
// the number.
struct ItemCode {
    qint64 itemNumber = 0;
    qint64 type = 0;
};
Result<std::optional<ItemCode>> findItemByCode(Database& db, qint32 orderNumber,
                                               const QVariant& code);
// The number, when the order has a code of the item with this number.
Result<std::optional<qint64>> findCodedItem(Database& db, qint32 orderNumber,
                                            const QVariant& itemNumber);

// The values of an order line that a scan decides on.
struct ScanLine {
    qint64 itemNumber = 0;
    QString description;
    QString deliveryCode; // as stored; empty for Null
    Decimal ordered;      // Quantity_Ordered
    Decimal shipped;      // Quantity_Shipped
    Decimal caseCount;    // CaseCount
};

// An order line as a scan or a manual confirm reads it.
struct ScanTargetLine {
    qint64 rowId = 0; // line numbers may repeat: the row is written by its rowid
    qint64 lineNumber = 0;
    bool confirmed = false;
    ScanLine values;
};

// The first of the item's lines in the order they were loaded.
Result<std::optional<ScanTargetLine>> firstLineOfItem(Database& db, qint32 orderNumber,
                                                      qint64 itemNumber);
// The line of the order with this rowid.
Result<std::optional<ScanTargetLine>> lineWithRowId(Database& db, qint32 orderNumber, qint64 rowId);

// The columns written to a line; an empty field is left as it stands.
struct LineWrite {
    std::optional<Decimal> shipped;
    std::optional<bool> confirmed;
    std::optional<int> exceptionCode;

    bool operator==(const LineWrite&) const = default;
};

// Writes the named columns of the line with this rowid in one committed
// statement.
Result<void> writeLine(Database& db, qint32 orderNumber, qint64 rowId, const LineWrite& write);

// The Order_Header row of the order in hand, as the screen shows it.
struct OrderHeader {
    QVariant orderDate;
    QVariant cNumber, cName, cAddress, cCity, cState, cZip, cTruck, cStop;
    QVariant routeName, taxState, taxCounty, taxCity;
    QVariant orderLocation, fileCount, fileCountTotal, pickArea, bundles;
};

// The header row of the order; failure 3021 when there is none.
Result<OrderHeader> readOrderHeader(Database& db, qint32 orderNumber);

// Which quantity of the lines a sum adds up.
enum class LineQuantity { Ordered, Shipped };
// Sums the quantity of every line of the order by sales category. A Null
// quantity counts as 0; a line whose category lies outside 0 to 12 has no
// slot and is left out.
Result<PieceTotals> sumLineQuantities(Database& db, qint32 orderNumber, LineQuantity quantity);
class Statement;
// Adds the quantity of a statement's row to the sums, as sumLineQuantities
// does: the line's sales category in column `category`, its quantity in the
// column after it.
void addLineQuantity(PieceTotals& totals, const Statement& row, int category);
// Sums the pieces of categories 2 to 12 into the other pieces, once every
// line was added.
void addOtherPieces(PieceTotals& totals);

// The distinct Section values of the order's lines, ascending, Null first.
Result<QVariantList> orderSections(Database& db, qint32 orderNumber);

// How far the order is: its confirmed lines, of all its lines.
struct LineProgress {
    qint64 confirmed = 0;
    qint64 total = 0;

    bool operator==(const LineProgress&) const = default;
};
Result<LineProgress> lineProgress(Database& db, qint32 orderNumber);

} // namespace tarvo::store
