#pragma once

#include "core/result.h"
#include "store/database.h"
#include "store/statement.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace tarvo::store {

// The named operations on the order tables (Order_Header, Order_Detail,
// UPC) and the reference tables a host refresh fills (Sales_categories,
// Areas, Users). Each runs on the caller's connection.

// --- The order in hand -----------------------------------------------------

// The order the tables hold: its number and order date; none when they hold
// none or cannot be read.
struct HeldOrder {
    qint32 orderNumber = 0;
    QDate orderDate;
};
std::optional<HeldOrder> heldOrder(Database& db);

// Whether the tables hold an order; also true when that cannot be told, so
// that nothing is claimed into a store that may hold one.
bool holdsAnOrder(Database& db);

// What the header says of the claim the order came from.
struct ClaimedHeader {
    int partNumber = 0;
    int partCount = 0;
    QString pickArea;
    qint32 userNumber = 0;
};
// None when the order has no header row or it cannot be read.
std::optional<ClaimedHeader> claimedHeader(Database& db, qint32 orderNumber);

// The header row whole, for the return file; the failure when it cannot be
// read, a missing row's as "No current record.".
Result<Record> orderHeaderRow(Database& db, qint32 orderNumber);

// Per order line: whether it is confirmed, and its sales category.
struct LineState {
    bool confirmed = false;
    int salesCategory = 0;
};
Result<std::vector<LineState>> lineStates(Database& db, qint32 orderNumber);

// Bundles and location as stored with the order.
struct BundlesAndLocation {
    QVariant bundles;
    QString location;
};
Result<void> saveBundlesAndLocation(Database& db, qint32 orderNumber, double bundles,
                                    const QString& location);
std::optional<BundlesAndLocation> bundlesAndLocation(Database& db, qint32 orderNumber);

// The finalize stamp: end time, finalizing user, bundles, location.
struct FinalizeStamp {
    QString endTime; // HH:mm:ss
    qint32 userNumber = 0;
    double bundles = 0;
    QString location;
};
Result<void> stampFinalized(Database& db, qint32 orderNumber, const FinalizeStamp& stamp);

// How far the picking of the order has come: its lines confirmed with what
// they ordered shipped, its open lines with one piece shipped, and its lines
// with anything shipped.
struct PickProgress {
    qint64 confirmedInFull = 0;
    qint64 openWithOnePiece = 0;
    qint64 shipped = 0;
};
Result<PickProgress> pickProgress(Database& db, qint32 orderNumber);

// Opens every line of the order again: nothing shipped, no exception, not
// confirmed.
Result<void> reopenOrderLines(Database& db, qint32 orderNumber);

// The order's lines in line-number order, with the columns of a return line:
// Line_Number, Section, Location, Sales_Category, Price_Class, Item_Number,
// Description, Size, Pack, Price, Retail, Quantity_Ordered, Delivery_Code,
// Quantity_Shipped, Exception_Code, Confirmed; the order number bound.
Result<Statement> returnLines(Database& db, qint32 orderNumber);

// Empties the order tables in one transaction; on a failure nothing goes.
Result<void> clearOrderTables(Database& db);

// --- The import of an order --------------------------------------------------

// Lets an import keep a large order's pages in memory for its transaction;
// the page cache size the connection had, for endImport.
Result<qint64> prepareForImport(Database& db);
// Gives the connection its page cache size back once the import has ended
// and frees the pages the import left in it: the order's pages do not stay
// in memory for the rest of the connection.
void endImport(Database& db, qint64 cacheSize);

// The insert of an order line, its values bound in this order:
// Order_Number, Line_Number, Section, Location, Sales_Category, Price_Class,
// Item_Number, Description, Size, Pack, Price, Retail, Quantity_Ordered,
// Delivery_Code, Quantity_Shipped, Exception_Code, Confirmed, CaseCount.
Result<Statement> prepareOrderLineInsert(Database& db);
// The insert of a code: UPC_Number, Item_Number, Type, Order_Number.
Result<Statement> prepareCodeInsert(Database& db);

// The header row an import writes.
struct OrderHeaderRow {
    qint32 orderNumber = 0;
    QDate orderDate;
    QString number, name, address, city, state, zip, truck, stop; // the customer's
    QString routeName, taxState, taxCounty, taxCity;
    qint32 partNumber = 0;
    qint32 partCount = 0;
    QString pickArea;
    QString startTime; // HH:mm:ss
    qint32 userNumber = 0;
};
Result<void> insertOrderHeader(Database& db, const OrderHeaderRow& header);

// --- Reference data from the host ------------------------------------------

// Names a delivered sales category; a category the station does not have is
// left alone (categories are never added).
Result<void> renameCategory(Database& db, qint64 category, const QString& name);
Result<void> clearUsers(Database& db);
Result<void> clearAreas(Database& db);
Result<void> addArea(Database& db, qint32 salesCategory, const QString& pickArea,
                     const QString& description);

} // namespace tarvo::store
