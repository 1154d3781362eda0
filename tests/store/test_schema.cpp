// The delivered database, its checks, and the start-up upkeep.

#include "store/database.h"
#include "store/schema.h"
#include "support/station_fixture.h"

#include <QtTest>

using namespace tarvo;
using testing::StationFolder;

namespace {

// Checks the database a station is delivered with, what its tables accept, and the upkeep that
// adds the Areas and Options tables and the CaseCount column. Tests work on a station folder of
// their own, so nothing carries over between them or between data rows. The schema is dumped as
// text in name order, which lets a second upkeep be compared with the first. Opening a missing or
// foreign file must fail and must not create one.
QString schemaDump(const StationFolder& station) {
    QStringList lines;
    auto db = station.db();
    const auto rows = db.select("SELECT sql FROM sqlite_master ORDER BY name");
    for (const auto& row : *rows)
        lines << row.value(0).toString();
    return lines.join('\n');
}

void runUpkeep(const StationFolder& station) {
    const store::Upkeep upkeep = store::upkeep(station.dbPath());
    // Each part of the upkeep reports its own result, so a failure in either one is caught here.
    QVERIFY(upkeep.areas);
    QVERIFY(upkeep.options);
}

} // namespace

class TestSchema : public QObject {
    Q_OBJECT
private slots:
    void deliveredDatabase() {
        StationFolder station;
        auto db = station.db();
        QStringList tables = db.tables();
        tables.sort();
        QCOMPARE(tables,
                 QStringList({"Order_Detail", "Order_Header", "Sales_categories", "UPC", "Users"}));
        QCOMPARE(station.scalar("SELECT count(*) FROM Sales_categories").toInt(), 12);
        // The column is absent at delivery; upkeep adds it, as the upkeep test below shows.
        QVERIFY(!db.columns("Order_Detail").contains("CaseCount"));
        QVERIFY(!store::createDeliveredDatabase(station.dbPath())); // never over a file
    }

    void openNeverCreatesTheFile() {
        // With false the fixture leaves the folder without a database file.
        StationFolder station(false);
        QVERIFY(!store::Database::open(station.dbPath()));
        QVERIFY(!QFile::exists(station.dbPath()));
    }

    void notADatabase() {
        StationFolder station(false);
        QFile file(station.dbPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        // SQLite itself reads a file's header only at first access, so open() must touch the
        // contents for error 26 to appear here and not at a later query.
        const auto db = store::Database::open(station.dbPath());
        QVERIFY(!db);
        QCOMPARE(db.failure().number, 26); // SQLITE_NOTADB
    }

    // The tables refuse what does not fit a column instead of storing it.
    void refusesWhatDoesNotFit_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        const QString detail = "INSERT INTO Order_Detail (%1) VALUES (?)";
        QTest::newRow("text in integer") << detail.arg("Item_Number") << QVariant("12A") << false;
        QTest::newRow("text in number") << detail.arg("Quantity_Ordered") << QVariant("x") << false;
        // Text that reads as a number is accepted, unlike the "x" and "12A" above, because SQLite
        // converts it to the column's type.
        QTest::newRow("number as text")
            << detail.arg("Quantity_Ordered") << QVariant("2.5") << true;
        QTest::newRow("leading zeros") << detail.arg("Item_Number") << QVariant("000123") << true;
        // The value is 2^31, one more than a signed 32-bit integer holds. SQLite stores 64-bit
        // integers, so the limit has to come from the table's definition.
        QTest::newRow("beyond 32 bits")
            << detail.arg("Item_Number") << QVariant(qint64(2147483648)) << false;
        QTest::newRow("flag not 0/1") << detail.arg("Confirmed") << QVariant(2) << false;
        // With the next row this fixes the limit exactly: 51 characters are refused and 50 are
        // stored.
        QTest::newRow("route of 51") << "INSERT INTO Order_Header (C_RouteName) VALUES (?)"
                                     << QVariant(QString(51, 'R')) << false;
        QTest::newRow("route of 50") << "INSERT INTO Order_Header (C_RouteName) VALUES (?)"
                                     << QVariant(QString(50, 'R')) << true;
        QTest::newRow("empty category name")
            << "INSERT INTO Sales_categories (Sales_category, Category_Desc) VALUES (13, ?)"
            << QVariant("") << false;
        QTest::newRow("area of 6")
            << "INSERT INTO Areas (PickArea) VALUES (?)" << QVariant("123456") << false;
        // Empty text is allowed here, while the category name above refuses it.
        QTest::newRow("area empty")
            << "INSERT INTO Areas (PickArea) VALUES (?)" << QVariant("") << true;
        QTest::newRow("option of 101") << "INSERT INTO Options (Option_Value) VALUES (?)"
                                       << QVariant(QString(101, 'o')) << false;
        QTest::newRow("option id as text")
            << "INSERT INTO Options (Option_ID) VALUES (?)" << QVariant("thirteen") << false;
    }
    void refusesWhatDoesNotFit() {
        QFETCH(QString, sql);
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        StationFolder station;
        // The delivered file has neither Areas nor Options, so without upkeep those inserts would
        // fail for lack of a table, and the refusal rows would pass for the wrong reason.
        runUpkeep(station);
        QCOMPARE(station.db().exec(sql, {value}).ok(), accepted);
    }

    void upkeepBringsAnOlderFileUpToDate() {
        StationFolder station;
        // This row is written before CaseCount exists, to show below that upkeep gives existing
        // rows the value 1.
        station.exec("INSERT INTO Order_Detail (Order_Number, Line_Number) VALUES (5, 1)");
        runUpkeep(station);
        auto db = station.db();
        QCOMPARE(db.columns("Areas"),
                 QStringList({"Sales_Category", "PickArea", "PickAreaDescription"}));
        QCOMPARE(db.columns("Options"), QStringList({"Option_ID", "Option_Value"}));
        QCOMPARE(db.columns("Order_Detail").last(), QStringLiteral("CaseCount"));
        QCOMPARE(station.scalar("SELECT CaseCount FROM Order_Detail").toInt(), 1);
        // Option_ID is left out on purpose: the column must fall back to 0, not to Null.
        station.exec("INSERT INTO Options (Option_Value) VALUES ('x')");
        QCOMPARE(station.scalar("SELECT Option_ID FROM Options").toInt(), 0);

        const QString before = schemaDump(station);
        // Upkeep runs at each start, so a repeat on a file already up to date must succeed and
        // leave the schema unchanged.
        runUpkeep(station);
        QCOMPARE(schemaDump(station), before);
    }

    // Only a table named exactly "Areas" counts; the engine then refuses to
    // create one beside "areas".
    void otherLetterCaseIsNotTheTable() {
        StationFolder station;
        station.exec("CREATE TABLE areas (x INTEGER)");
        auto db = station.db();
        const auto created = store::areaTableCheck(db);
        QVERIFY(!created);
        // This is SQLITE_ERROR, the general code. SQLite ignores letter case in table names, so
        // creating "Areas" collides with "areas".
        QCOMPARE(created.failure().number, 1);
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "test_schema.moc"
