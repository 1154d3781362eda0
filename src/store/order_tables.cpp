/*
 * Runs the SQL for the order tables and the host's reference tables as free functions that keep no
 * state beyond the connection passed in. Reads pick their values by position, so a SELECT list and
 * the value() indexes below it have to change together. An import is bracketed by prepareForImport
 * and endImport, which pass the old cache size between them; the header and the prepared line and
 * code inserts fill the tables in between. Later calls read and update those rows by order number,
 * stampFinalized marks the header as finished, and clearOrderTables empties all three tables.
 */
#include "store/order_tables.h"

namespace tarvo::store {

// No order number is asked for: the first header row SQLite returns is taken as the order. A
// failed read and an empty table both give nullopt, so a caller that must tell them apart needs
// holdsAnOrder, which answers true on a failure. Date text that is not ISO leaves orderDate
// invalid while the number is still returned.
std::optional<HeldOrder> heldOrder(Database& db) {
    const auto rows =
        db.select(QStringLiteral("SELECT Order_Number, Order_Date FROM Order_Header LIMIT 1"));
    if (!rows || rows->empty())
        return std::nullopt;
    return HeldOrder{rows->front().value(0).toInt(),
                     QDate::fromString(rows->front().value(1).toString(), Qt::ISODate)};
}

bool holdsAnOrder(Database& db) {
    const auto rows = db.select(QStringLiteral("SELECT count(*) FROM Order_Header"));
    // A count answers with one row even for an empty table, so a missing row is treated like a
    // failed read: both give true. Only a count that was read and is 0 gives false.
    return !rows || rows->empty() || rows->front().value(0).toInt() != 0;
}

// Null columns come out as 0 or an empty string, so the caller cannot tell them from stored zeros.
// User_Number01 is the importing user until stampFinalized writes the finalizing user over it.
std::optional<ClaimedHeader> claimedHeader(Database& db, qint32 orderNumber) {
    const auto rows = db.select(QStringLiteral("SELECT FileCount, FileCountTotal, PickArea, "
                                               "User_Number01 FROM Order_Header "
                                               "WHERE Order_Number=? LIMIT 1"),
                                {orderNumber});
    if (!rows || rows->empty())
        return std::nullopt;
    const Record& row = rows->front();
    return ClaimedHeader{row.value(0).toInt(), row.value(1).toInt(), row.value(2).toString(),
                         row.value(3).toInt()};
}

// Selects all columns, so the record follows the table's own layout and a column added to
// Order_Header shows up here without a change.
Result<Record> orderHeaderRow(Database& db, qint32 orderNumber) {
    const auto header = db.select(QStringLiteral("SELECT * FROM Order_Header WHERE Order_Number=? "
                                                 "LIMIT 1"),
                                  {orderNumber});
    if (!header)
        return header.failure();
    // A missing row becomes a failure of its own here, since the return type has no way to say
    // that nothing was found.
    if (header->empty())
        return Failure{3021, QStringLiteral("No current record.")};
    return header->front();
}

Result<std::vector<LineState>> lineStates(Database& db, qint32 orderNumber) {
    const auto rows = db.select(QStringLiteral("SELECT Confirmed, Sales_Category FROM Order_Detail "
                                               "WHERE Order_Number=?"),
                                {orderNumber});
    if (!rows)
        return rows.failure();
    std::vector<LineState> lines;
    lines.reserve(rows->size());
    // Confirmed counts only when it is exactly 1, so Null reads as open; a Null category reads as
    // 0. The query has no ORDER BY, so the position in the vector says nothing about the line
    // number.
    for (const Record& row : *rows)
        lines.push_back({row.value(0).toInt() == 1, row.value(1).toInt()});
    return lines;
}

// The values bind by position, so their order has to follow the question marks: bundles, location,
// then the order number of the WHERE clause.
Result<void> saveBundlesAndLocation(Database& db, qint32 orderNumber, double bundles,
                                    const QString& location) {
    return db.exec(QStringLiteral("UPDATE Order_Header SET Bundles01=?, Order_Location=? "
                                  "WHERE Order_Number=?"),
                   {bundles, location, orderNumber});
}

std::optional<BundlesAndLocation> bundlesAndLocation(Database& db, qint32 orderNumber) {
    const auto rows = db.select(QStringLiteral("SELECT Bundles01, Order_Location FROM "
                                               "Order_Header WHERE Order_Number=?"),
                                {orderNumber});
    if (!rows || rows->empty())
        return std::nullopt;
    // Bundles stays a QVariant so that a Null in the column remains distinct from a stored 0.
    return BundlesAndLocation{rows->front().value(0), rows->front().value(1).toString()};
}

// One UPDATE sets the flag together with the time, user, bundles and location, so Finalized01 is
// never 1 with the rest of the stamp still unwritten. The end time has to fit the column's limit
// of 8 characters, which HH:mm:ss fills exactly.
Result<void> stampFinalized(Database& db, qint32 orderNumber, const FinalizeStamp& stamp) {
    return db.exec(QStringLiteral("UPDATE Order_Header SET End_Time01=?, User_Number01=?, "
                                  "Bundles01=?, Order_Location=?, Finalized01=1 "
                                  "WHERE Order_Number=?"),
                   {stamp.endTime, stamp.userNumber, stamp.bundles, stamp.location, orderNumber});
}

// SQLite comparisons yield 1 or 0, so each sum counts the lines for which its condition holds.
// Take three lines: confirmed with 5 of 5 shipped, open with 1 of 4, confirmed with 2 of 6. The
// sums are 1, 1 and 3. The counts overlap and need not add up to the number of lines; a confirmed
// line with 0 of 0 counts as in full but not as shipped.
Result<PickProgress> pickProgress(Database& db, qint32 orderNumber) {
    const auto rows =
        db.select(QStringLiteral("SELECT sum(Confirmed=1 AND Quantity_Shipped=Quantity_Ordered), "
                                 "sum(Confirmed=0 AND Quantity_Shipped=1), sum(Quantity_Shipped>0) "
                                 "FROM Order_Detail WHERE Order_Number=?"),
                  {orderNumber});
    if (!rows)
        return rows.failure();
    if (rows->empty())
        return PickProgress();
    // The sums of an order without lines are Null: none of each.
    const Record& sums = rows->front();
    return PickProgress{sums.value(0).toLongLong(), sums.value(1).toLongLong(),
                        sums.value(2).toLongLong()};
}

// Resets the lines only: the header keeps its Finalized01, End_Time01 and bundles.
Result<void> reopenOrderLines(Database& db, qint32 orderNumber) {
    return db.exec(QStringLiteral("UPDATE Order_Detail SET Quantity_Shipped=0, Exception_Code=0, "
                                  "Confirmed=0 WHERE Order_Number=?"),
                   {orderNumber});
}

// Hands back the prepared statement rather than the rows, so the caller steps through a large
// order line by line. The connection has to outlive the statement. The index on Order_Number and
// Line_Number serves both the filter and the sort.
Result<Statement> returnLines(Database& db, qint32 orderNumber) {
    auto lines = Statement::prepare(
        db, QStringLiteral("SELECT Line_Number, Section, Location, Sales_Category, Price_Class, "
                           "Item_Number, Description, Size, Pack, Price, Retail, Quantity_Ordered, "
                           "Delivery_Code, Quantity_Shipped, Exception_Code, Confirmed FROM "
                           "Order_Detail WHERE Order_Number=? ORDER BY Line_Number"));
    if (lines)
        lines->bind(0, qint64(orderNumber));
    return lines;
}

// The variable cleared carries the first failure through to the end: once a step fails, the later
// deletes and the commit are skipped, and that failure is what the caller gets.
Result<void> clearOrderTables(Database& db) {
    Result<void> cleared = db.transaction();
    // A table name cannot be bound as a parameter, so it is joined into the SQL; the names come
    // from this fixed list.
    for (const char* table : {"Order_Detail", "UPC", "Order_Header"})
        if (cleared)
            cleared = db.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    if (cleared)
        cleared = db.commit();
    // Reached with a failure from a delete or from the commit; the rollback brings back the rows
    // of tables already emptied.
    if (!cleared)
        db.rollback();
    return cleared;
}

Result<qint64> prepareForImport(Database& db) {
    const auto size = db.select(QStringLiteral("PRAGMA cache_size"));
    if (!size)
        return size.failure();
    // The pragma answers with a row; without one there is nothing to say.
    if (size->empty())
        return Failure();
    // Read before the new size replaces it. SQLite takes a positive value as pages and a negative
    // one as KiB, so -2000 means 2000 KiB and the -65536 set below means 64 MiB. The sign has to
    // survive until endImport writes the number back.
    const qint64 cacheSize = size->front().value(0).toLongLong();
    // The rows and index entries of a large order stay in the page cache for
    // the whole transaction: a cache smaller than the order spills pages to
    // the journal and reads them back, and the import grows faster than the
    // order. The cache takes only the memory the order's pages need.
    if (auto done = db.exec(QStringLiteral("PRAGMA cache_size=-65536")); !done)
        return done.failure();
    return cacheSize;
}

// Neither step changes what is stored: a failure leaves only more memory in
// use.
void endImport(Database& db, qint64 cacheSize) {
    (void)db.exec(QStringLiteral("PRAGMA cache_size=%1").arg(cacheSize));
    (void)db.exec(QStringLiteral("PRAGMA shrink_memory"));
}

// SQLite resolves column names while preparing, so this fails on a file whose Order_Detail has no
// CaseCount yet; patchCheck adds that column. The 18 question marks match the 18 columns one for
// one.
Result<Statement> prepareOrderLineInsert(Database& db) {
    return Statement::prepare(
        db,
        QStringLiteral("INSERT INTO Order_Detail (Order_Number, Line_Number, Section, Location, "
                       "Sales_Category, Price_Class, Item_Number, Description, Size, Pack, Price, "
                       "Retail, Quantity_Ordered, Delivery_Code, Quantity_Shipped, "
                       "Exception_Code, Confirmed, CaseCount) "
                       "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
}

// The UPC table has no unique constraint, so inserting the same code twice stores two rows.
Result<Statement> prepareCodeInsert(Database& db) {
    return Statement::prepare(db, QStringLiteral("INSERT INTO UPC (UPC_Number, Item_Number, Type, "
                                                 "Order_Number) VALUES (?,?,?,?)"));
}

// Location, bundles and Finalized01 start as empty, 0 and 0. End_Time01 is not named and stays
// Null until stampFinalized fills it. The date is stored as ISO text because heldOrder parses it
// back in that form, and the part number and count go to FileCount and FileCountTotal, where
// claimedHeader reads them.
Result<void> insertOrderHeader(Database& db, const OrderHeaderRow& header) {
    return db.insert(QStringLiteral("Order_Header"),
                     {{"Order_Number", header.orderNumber},
                      {"Order_Date", header.orderDate.toString(Qt::ISODate)},
                      {"C_Number", header.number},
                      {"C_Name", header.name},
                      {"C_Address", header.address},
                      {"C_City", header.city},
                      {"C_State", header.state},
                      {"C_Zip", header.zip},
                      {"C_Truck", header.truck},
                      {"C_Stop", header.stop},
                      {"C_RouteName", header.routeName},
                      {"C_TaxState", header.taxState},
                      {"C_TaxCounty", header.taxCounty},
                      {"C_TaxCity", header.taxCity},
                      {"Order_Location", QStringLiteral("")},
                      {"FileCount", header.partNumber},
                      {"FileCountTotal", header.partCount},
                      {"PickArea", header.pickArea},
                      {"Start_Time01", header.startTime},
                      {"Bundles01", 0.0},
                      {"User_Number01", header.userNumber},
                      {"Finalized01", 0}});
}

// Looks up the rowid first because Sales_category is not unique: if a number occurs twice, the row
// with the lowest rowid is renamed and the other keeps its name. An unknown category counts as
// success. An empty name is refused by the column's check, which wants 1 to 255 characters.
Result<void> renameCategory(Database& db, qint64 category, const QString& name) {
    const auto rows = db.select(QStringLiteral("SELECT rowid FROM Sales_categories "
                                               "WHERE Sales_category=? ORDER BY rowid LIMIT 1"),
                                {category});
    if (!rows)
        return rows.failure();
    if (rows->empty())
        return {};
    return db.exec(QStringLiteral("UPDATE Sales_categories SET Category_Desc=? WHERE rowid=?"),
                   {name, rows->front().value(0)});
}

// Deletes all rows but keeps the table; SQLite matches table names without regard to letter case.
Result<void> clearUsers(Database& db) {
    return db.exec(QStringLiteral("delete from users"));
}

Result<void> clearAreas(Database& db) {
    return db.exec(QStringLiteral("delete from areas"));
}

// Areas is not among the delivered tables, so areaTableCheck has to have created it first. Nothing
// here looks for an existing row: a refresh that does not call clearAreas beforehand adds to the
// old areas.
Result<void> addArea(Database& db, qint32 salesCategory, const QString& pickArea,
                     const QString& description) {
    return db.insert(QStringLiteral("Areas"), {{"Sales_Category", salesCategory},
                                               {"PickArea", pickArea},
                                               {"PickAreaDescription", description}});
}

} // namespace tarvo::store
