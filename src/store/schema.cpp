/*
 * Builds the station's database file and brings existing files up to the current layout. A new
 * file gets its tables, indexes and category rows in one transaction. Areas, Options and the
 * CaseCount column are not part of that: the upkeep functions add them, so a fresh file needs
 * upkeep before an import can write order lines. Each upkeep step first looks at what is there or
 * uses IF EXISTS and IF NOT EXISTS, which lets it run again at each start.
 */
#include "store/schema.h"

#include "store/database.h"

namespace tarvo::store {

namespace {

using Kind = ColumnDef::Kind;

// Text sizes of the base tables. Checks make every table refuse what does not
// fit its column: text in a number column (STRICT), a text longer than its
// column, an integer outside 32 bits.
const char* const deliveredSchema[] = {
    R"(CREATE TABLE Order_Header (
        Order_Number INTEGER CHECK (Order_Number BETWEEN -2147483648 AND 2147483647),
        Order_Date TEXT CHECK (length(Order_Date) <= 19),
        C_Number TEXT CHECK (length(C_Number) <= 255),
        C_Name TEXT CHECK (length(C_Name) <= 255),
        C_Address TEXT CHECK (length(C_Address) <= 255),
        C_City TEXT CHECK (length(C_City) <= 255),
        C_State TEXT CHECK (length(C_State) <= 255),
        C_Zip TEXT CHECK (length(C_Zip) <= 255),
        C_Truck TEXT CHECK (length(C_Truck) <= 255),
        C_Stop TEXT CHECK (length(C_Stop) <= 255),
        C_RouteName TEXT CHECK (length(C_RouteName) <= 50),
        C_TaxState TEXT CHECK (length(C_TaxState) <= 50),
        C_TaxCounty TEXT CHECK (length(C_TaxCounty) <= 50),
        C_TaxCity TEXT CHECK (length(C_TaxCity) <= 50),
        Order_Location TEXT CHECK (length(Order_Location) <= 255),
        FileCount INTEGER CHECK (FileCount BETWEEN -2147483648 AND 2147483647),
        FileCountTotal INTEGER CHECK (FileCountTotal BETWEEN -2147483648 AND 2147483647),
        PickArea TEXT CHECK (length(PickArea) <= 255),
        Start_Time01 TEXT CHECK (length(Start_Time01) <= 8),
        End_Time01 TEXT CHECK (length(End_Time01) <= 8),
        Bundles01 REAL,
        User_Number01 INTEGER CHECK (User_Number01 BETWEEN -2147483648 AND 2147483647),
        Finalized01 INTEGER CHECK (Finalized01 IN (0, 1))
    ) STRICT)",
    R"(CREATE TABLE Order_Detail (
        Order_Number INTEGER CHECK (Order_Number BETWEEN -2147483648 AND 2147483647),
        Line_Number INTEGER,
        Section TEXT CHECK (length(Section) <= 255),
        Location TEXT CHECK (length(Location) <= 255),
        Sales_Category INTEGER,
        Price_Class TEXT CHECK (length(Price_Class) <= 255),
        Item_Number INTEGER CHECK (Item_Number BETWEEN -2147483648 AND 2147483647),
        Description TEXT CHECK (length(Description) <= 255),
        Size TEXT CHECK (length(Size) <= 255),
        Pack TEXT CHECK (length(Pack) <= 255),
        Price REAL,
        Retail REAL,
        Quantity_Ordered REAL,
        Delivery_Code TEXT CHECK (length(Delivery_Code) <= 255),
        Quantity_Shipped REAL,
        Exception_Code INTEGER,
        Confirmed INTEGER CHECK (Confirmed IN (0, 1))
    ) STRICT)",
    R"(CREATE TABLE UPC (
        UPC_Number INTEGER,
        Item_Number INTEGER CHECK (Item_Number BETWEEN -2147483648 AND 2147483647),
        Type INTEGER,
        Order_Number INTEGER CHECK (Order_Number BETWEEN -2147483648 AND 2147483647)
    ) STRICT)",
    R"(CREATE TABLE Users (
        UserNumber INTEGER CHECK (UserNumber BETWEEN -2147483648 AND 2147483647),
        UserName TEXT CHECK (length(UserName) <= 255),
        UserID TEXT CHECK (length(UserID) <= 255),
        UserPassword TEXT CHECK (length(UserPassword) <= 255)
    ) STRICT)",
    R"(CREATE TABLE Sales_categories (
        Sales_category INTEGER,
        Category_Desc TEXT CHECK (length(Category_Desc) BETWEEN 1 AND 255)
    ) STRICT)",
    // Lookups of a scan and of the line view go through these.
    "CREATE INDEX Order_Detail_Item ON Order_Detail (Order_Number, Item_Number)",
    "CREATE INDEX Order_Detail_Line ON Order_Detail (Order_Number, Line_Number)",
    "CREATE INDEX UPC_Code ON UPC (Order_Number, UPC_Number)",
    "CREATE INDEX UPC_Item ON UPC (Order_Number, Item_Number)",
};

// The line list reads an order in each of its sort orders through these,
// in the order it shows (text without regard to letter case), instead of
// sorting the whole order at every reading. The first ones kept text in
// byte order, which the list's sort cannot use: they go.
const char* const listIndexes[] = {
    "DROP INDEX IF EXISTS Order_Detail_Place",
    "DROP INDEX IF EXISTS Order_Detail_Description",
    "DROP INDEX IF EXISTS Order_Detail_Category",
    "CREATE INDEX IF NOT EXISTS Order_Detail_By_Place ON Order_Detail (Order_Number, "
    "Section COLLATE NOCASE, Location COLLATE NOCASE, Description COLLATE NOCASE)",
    "CREATE INDEX IF NOT EXISTS Order_Detail_By_Description ON Order_Detail "
    "(Order_Number, Description COLLATE NOCASE)",
    "CREATE INDEX IF NOT EXISTS Order_Detail_By_Category ON Order_Detail "
    "(Order_Number, Sales_Category, Description COLLATE NOCASE)",
};

// Runs the statements in list order and stops at the first failure. It opens no transaction of its
// own, because createDeliveredDatabase calls it inside one; from patchCheck, the statements that
// succeeded before a failure stay in effect.
Result<void> createListIndexes(Database& db) {
    for (const char* sql : listIndexes)
        if (auto done = db.exec(QString::fromUtf8(sql)); !done)
            return done;
    return {};
}

// A table that exists is accepted as it is, without comparing its columns, so a change to a column
// list reaches new tables only.
Result<void> tableCheck(Database& db, const QString& table, const QList<ColumnDef>& columns) {
    // Only a table of exactly this name counts; SQLite refuses a second one
    // that differs in letter case, which then is the failure.
    if (db.tables().contains(table))
        return {};
    return db.createTable(table, columns);
}

} // namespace

Result<void> createDeliveredDatabase(const QString& path) {
    auto db = Database::create(path);
    if (!db)
        return db.failure();
    // One transaction covers tables, indexes and rows, so a failure halfway leaves no partial
    // layout behind.
    if (auto begun = db->transaction(); !begun)
        return begun;
    // Rolls back and passes on the failure of the step itself, so the caller learns what went
    // wrong first.
    auto undone = [&db](const Result<void>& failed) {
        db->rollback();
        return failed;
    };
    for (const char* sql : deliveredSchema)
        if (auto done = db->exec(QString::fromUtf8(sql)); !done)
            return undone(done);
    if (auto done = createListIndexes(*db); !done)
        return undone(done);
    // These rows decide which categories can ever carry a name from the host, since renameCategory
    // updates rows and never adds one. The names are placeholders until then: 1 gives CIGARETTES,
    // 2 gives CATEGORY 2, and so on to CATEGORY 12.
    for (int category = 1; category <= 12; ++category) {
        const QString desc = category == 1 ? QStringLiteral("CIGARETTES")
                                           : QStringLiteral("CATEGORY %1").arg(category);
        if (auto done = db->insert(QStringLiteral("Sales_categories"),
                                   {{"Sales_category", category}, {"Category_Desc", desc}});
            !done)
            return undone(done);
    }
    return db->commit();
}

// The list is built on the first call and lives as long as the program, so callers may keep the
// reference. The table check and the area file's import share it, which keeps the text sizes of 5
// and 20 the same for both.
const QList<ColumnDef>& areaColumns() {
    static const QList<ColumnDef> columns = {{"Sales_Category", Kind::Integer32, 0, true, 0},
                                             {"PickArea", Kind::Text, 5, true, {}},
                                             {"PickAreaDescription", Kind::Text, 20, true, {}}};
    return columns;
}

Result<void> areaTableCheck(Database& db) {
    return tableCheck(db, QStringLiteral("Areas"), areaColumns());
}

Result<void> optionTableCheck(Database& db) {
    return tableCheck(
        db, QStringLiteral("Options"),
        {{"Option_ID", Kind::Integer32, 0, true, 0}, {"Option_Value", Kind::Text, 100, true, {}}});
}

// Gives an older Order_Detail its CaseCount column. The column's presence is the sign that the
// patch has run, so adding it and filling it have to be committed together.
void patchCheck(Database& db) {
    // Without its indexes a list is only slower.
    (void)createListIndexes(db);
    // The column is looked for first, so a file already patched returns without a transaction
    // being opened.
    if (db.columns(QStringLiteral("Order_Detail")).contains(QStringLiteral("CaseCount")) ||
        !db.transaction())
        return;
    // Lines already stored get the default 0 from the new column, and the update then raises them
    // to 1. If the column were committed without the update, the next run would find it and return
    // early, and those lines would stay at 0.
    if (db.addColumn(QStringLiteral("Order_Detail"), {"CaseCount", Kind::Integer32, 0, true, 0}) &&
        db.exec(QStringLiteral("Update Order_Detail Set CaseCount = 1")) && db.commit())
        return;
    // Reached when adding, filling or committing failed. With the column gone again, the next
    // start retries the whole patch.
    db.rollback();
}

// A file that cannot be opened is passed over silently; upkeep is the variant that reports it.
void patchCheck(const QString& dbPath) {
    if (auto db = Database::open(dbPath))
        patchCheck(*db);
}

// Without a connection neither check can run, so the failure to open stands in for both results.
Upkeep upkeep(const QString& dbPath) {
    auto db = Database::open(dbPath);
    if (!db)
        return {db.failure(), db.failure()};
    // The areas check runs before the options check, and a failure of the first does not keep the
    // second from running. patchCheck returns nothing, so a patch that failed does not show in the
    // result.
    Upkeep done{areaTableCheck(*db), optionTableCheck(*db)};
    patchCheck(*db);
    return done;
}

// Order_Detail alone stands for the whole layout: the other tables and the columns are not looked
// at, so a file still waiting for its patches passes too.
bool isStationDatabase(Database& db) {
    return db.tables().contains(QStringLiteral("Order_Detail"));
}

} // namespace tarvo::store
