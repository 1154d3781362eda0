#include "store/order_tables.h"

namespace tarvo::store {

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
    return !rows || rows->empty() || rows->front().value(0).toInt() != 0;
}

std::optional<ClaimedHeader> claimedHeader(Database& db, qint32 orderNumber) {
    const auto rows = db.select(QStringLiteral("SELECT FileCount, FileCountTotal, PickArea, "
                                               "User_Number01 FROM Order_Header "
                                               "WHERE Order_Number=? LIMIT 1"),
                                {orderNumber});
    if (!rows || rows->empty())
        return std::nullopt;
    const QSqlRecord& row = rows->front();
    return ClaimedHeader{row.value(0).toInt(), row.value(1).toInt(), row.value(2).toString(),
                         row.value(3).toInt()};
}

std::optional<QSqlRecord> orderHeaderRow(Database& db, qint32 orderNumber, Failure* failure) {
    auto header = db.select(QStringLiteral("SELECT * FROM Order_Header WHERE Order_Number=? "
                                           "LIMIT 1"),
                            {orderNumber}, failure);
    if (!header)
        return std::nullopt;
    if (header->empty()) {
        if (failure)
            *failure = {3021, QStringLiteral("No current record.")};
        return std::nullopt;
    }
    return header->front();
}

std::optional<std::vector<LineState>> lineStates(Database& db, qint32 orderNumber,
                                                 Failure* failure) {
    const auto rows = db.select(QStringLiteral("SELECT Confirmed, Sales_Category FROM Order_Detail "
                                               "WHERE Order_Number=?"),
                                {orderNumber}, failure);
    if (!rows)
        return std::nullopt;
    std::vector<LineState> lines;
    lines.reserve(rows->size());
    for (const QSqlRecord& row : *rows)
        lines.push_back({row.value(0).toInt() == 1, row.value(1).toInt()});
    return lines;
}

bool saveBundlesAndLocation(Database& db, qint32 orderNumber, double bundles,
                            const QString& location, Failure* failure) {
    return db.exec(QStringLiteral("UPDATE Order_Header SET Bundles01=?, Order_Location=? "
                                  "WHERE Order_Number=?"),
                   {bundles, location, orderNumber}, failure);
}

std::optional<BundlesAndLocation> bundlesAndLocation(Database& db, qint32 orderNumber) {
    const auto rows = db.select(QStringLiteral("SELECT Bundles01, Order_Location FROM "
                                               "Order_Header WHERE Order_Number=?"),
                                {orderNumber});
    if (!rows || rows->empty())
        return std::nullopt;
    return BundlesAndLocation{rows->front().value(0), rows->front().value(1).toString()};
}

bool stampFinalized(Database& db, qint32 orderNumber, const FinalizeStamp& stamp,
                    Failure* failure) {
    return db.exec(QStringLiteral("UPDATE Order_Header SET End_Time01=?, User_Number01=?, "
                                  "Bundles01=?, Order_Location=?, Finalized01=1 "
                                  "WHERE Order_Number=?"),
                   {stamp.endTime, stamp.userNumber, stamp.bundles, stamp.location, orderNumber},
                   failure);
}

std::optional<Statement> returnLines(Database& db, qint32 orderNumber, Failure* failure) {
    auto lines = Statement::prepare(
        db,
        QStringLiteral("SELECT Line_Number, Section, Location, Sales_Category, Price_Class, "
                       "Item_Number, Description, Size, Pack, Price, Retail, Quantity_Ordered, "
                       "Delivery_Code, Quantity_Shipped, Exception_Code, Confirmed FROM "
                       "Order_Detail WHERE Order_Number=? ORDER BY Line_Number"),
        failure);
    if (lines)
        lines->bind(0, qint64(orderNumber));
    return lines;
}

bool clearOrderTables(Database& db, Failure* failure) {
    bool cleared = db.transaction(failure);
    for (const char* table : {"Order_Detail", "UPC", "Order_Header"})
        cleared =
            cleared && db.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table), {}, failure);
    cleared = cleared && db.commit(failure);
    if (!cleared)
        db.rollback();
    return cleared;
}

std::optional<qint64> prepareForImport(Database& db, Failure* failure) {
    const auto size = db.select(QStringLiteral("PRAGMA cache_size"), {}, failure);
    if (!size || size->empty())
        return std::nullopt;
    const qint64 cacheSize = size->front().value(0).toLongLong();
    // The rows and index entries of a large order stay in the page cache for
    // the whole transaction: a cache smaller than the order spills pages to
    // the journal and reads them back, and the import grows faster than the
    // order. The cache takes only the memory the order's pages need.
    if (!db.exec(QStringLiteral("PRAGMA cache_size=-65536"), {}, failure))
        return std::nullopt;
    return cacheSize;
}

void endImport(Database& db, qint64 cacheSize) {
    db.exec(QStringLiteral("PRAGMA cache_size=%1").arg(cacheSize));
    db.exec(QStringLiteral("PRAGMA shrink_memory"));
}

std::optional<Statement> prepareOrderLineInsert(Database& db, Failure* failure) {
    return Statement::prepare(
        db,
        QStringLiteral("INSERT INTO Order_Detail (Order_Number, Line_Number, Section, Location, "
                       "Sales_Category, Price_Class, Item_Number, Description, Size, Pack, Price, "
                       "Retail, Quantity_Ordered, Delivery_Code, Quantity_Shipped, "
                       "Exception_Code, Confirmed, CaseCount) "
                       "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        failure);
}

std::optional<Statement> prepareCodeInsert(Database& db, Failure* failure) {
    return Statement::prepare(db,
                              QStringLiteral("INSERT INTO UPC (UPC_Number, Item_Number, Type, "
                                             "Order_Number) VALUES (?,?,?,?)"),
                              failure);
}

bool insertOrderHeader(Database& db, const OrderHeaderRow& header, Failure* failure) {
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
                      {"Finalized01", 0}},
                     failure);
}

bool renameCategory(Database& db, qint64 category, const QString& name, Failure* failure) {
    const auto rows = db.select(QStringLiteral("SELECT rowid FROM Sales_categories "
                                               "WHERE Sales_category=? ORDER BY rowid LIMIT 1"),
                                {category}, failure);
    if (!rows)
        return false;
    if (rows->empty())
        return true;
    return db.exec(QStringLiteral("UPDATE Sales_categories SET Category_Desc=? WHERE rowid=?"),
                   {name, rows->front().value(0)}, failure);
}

bool clearUsers(Database& db, Failure* failure) {
    return db.exec(QStringLiteral("delete from users"), {}, failure);
}

bool clearAreas(Database& db, Failure* failure) {
    return db.exec(QStringLiteral("delete from areas"), {}, failure);
}

bool addArea(Database& db, qint32 salesCategory, const QString& pickArea,
             const QString& description, Failure* failure) {
    return db.insert(QStringLiteral("Areas"),
                     {{"Sales_Category", salesCategory},
                      {"PickArea", pickArea},
                      {"PickAreaDescription", description}},
                     failure);
}

} // namespace tarvo::store
