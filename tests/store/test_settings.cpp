// Reading and writing the settings rows.

#include "store/schema.h"
#include "store/settings.h"
#include "support/station_fixture.h"

#include <QtTest>

using namespace tarvo;
using testing::StationFolder;

// Checks how the Options rows turn into store::Settings and back. Each test builds its own
// Fixture, a temporary station with a fresh database, so that no row leaks from one test into the
// next. Rows go in as plain SQL, read() passes them through store::readSettings over a set of
// defaults, and the test compares the status and the fields. Qt Test runs a function ending in
// _data first and then calls its partner once per row.
class TestSettings : public QObject {
    Q_OBJECT

    struct Fixture {
        // The station must stay declared before db: db opens a file in the station's folder, and
        // on the way out the connection is destroyed before the folder is deleted.
        StationFolder station;
        store::Database db = station.db();
        Fixture() { QVERIFY(store::optionTableCheck(db)); }
        void option(int id, const QString& value) {
            // A plain insert, so calling it twice with one id leaves two rows; rows() relies on
            // that for id 14.
            station.exec("INSERT INTO Options (Option_ID, Option_Value) VALUES (?, ?)",
                         {id, value});
        }
        store::SettingsRead read() {
            return store::readSettings(db, store::Settings::defaultsFor(station.path(), 0));
        }
    };

private slots:
    void defaultsWithoutRows() {
        Fixture f;
        const auto read = f.read();
        QVERIFY(read.status);
        const store::Settings& settings = read.settings;
        QCOMPARE(settings.hostPath, f.station.path());
        QCOMPARE(settings.workSection, QStringLiteral("ALL"));
        QCOMPARE(settings.userNumber, 0);
        QCOMPARE(settings.quantityEntryMode, 0);
        QCOMPARE(settings.scanEachLimit, 1);
        QCOMPARE(settings.exitSignOffMode, 0);
        // Without a row 19 the sort setting is 0, for which lineSortFor gives this order.
        QCOMPARE(store::lineSortFor(settings.defaultLineSort),
                 QStringLiteral("SECTION, LOCATION, DESCRIPTION"));
    }

    void rows() {
        Fixture f;
        f.option(13, "/srv/host");
        f.option(14, "7");
        f.option(15, "12");
        f.option(16, "1");
        f.option(17, "5");
        // The blanks around the number must not matter: the value reads as 2.
        f.option(18, " 2 ");
        f.option(19, "3");
        // An id just below the settings' 13 to 19 must neither change a field nor fail the read.
        f.option(12, "not a setting");
        f.option(14, "9"); // the last row read wins
        const auto read = f.read();
        QVERIFY(read.status);
        const store::Settings& settings = read.settings;
        QCOMPARE(settings.hostPath, QStringLiteral("/srv/host")); // used as stored
        QCOMPARE(settings.workSection, QStringLiteral("9"));
        QCOMPARE(settings.userNumber, 12);
        QCOMPARE(settings.quantityEntryMode, 1);
        QCOMPARE(settings.scanEachLimit, 5);
        QCOMPARE(settings.exitSignOffMode, 2);
        QCOMPARE(store::lineSortFor(settings.defaultLineSort), QStringLiteral("LINE_NUMBER"));
    }

    void lineSort_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("sort");
        QTest::newRow("1") << "1"
                           << "DESCRIPTION";
        QTest::newRow("2") << "2"
                           << "SALES_CATEGORY, DESCRIPTION";
        QTest::newRow("7") << "7"
                           << "SECTION, LOCATION, DESCRIPTION";
        // Unlike the text in row 17 of the bad values below, text here does not fail the read; it
        // falls back to the same order as the unlisted 7.
        QTest::newRow("not a number") << "abc"
                                      << "SECTION, LOCATION, DESCRIPTION";
    }
    void lineSort() {
        QFETCH(QString, value);
        QFETCH(QString, sort);
        Fixture f;
        f.option(19, value);
        const auto read = f.read();
        QVERIFY(read.status);
        QCOMPARE(store::lineSortFor(read.settings.defaultLineSort), sort);
    }

    // A bad value stops the reading: rows before it stay applied and the
    // rest are not read.
    void badValueStopsTheRead_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("text") << 17 << QVariant("five") << "13 Type mismatch";
        // This one is a number, so it fails by its range: 70000 is more than 16 bits can hold.
        QTest::newRow("too wide") << 16 << QVariant("70000") << "6 Overflow";
        QTest::newRow("no value") << 18 << QVariant() << "94 Invalid use of Null";
    }
    void badValueStopsTheRead() {
        QFETCH(int, id);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        Fixture f;
        // The bad ids, 16 to 18, lie between 15 and 19, and the rows are inserted in that order
        // too, so the bad row comes second by id as well as by insertion.
        f.option(15, "12");
        // Inserted directly because option() takes a QString, while this value may be a QVariant
        // without a value, stored as NULL.
        f.station.exec("INSERT INTO Options (Option_ID, Option_Value) VALUES (?, ?)", {id, value});
        f.option(19, "3");
        const auto read = f.read();
        QVERIFY(!read.status);
        QCOMPARE(read.status.failure().text(), message);
        QCOMPARE(read.settings.userNumber, 12);
        QCOMPARE(read.settings.defaultLineSort, 0);
    }

    void saveAddsThenEdits() {
        Fixture f;
        // The first save names the database by its path, the second uses the open connection; both
        // must reach the same row.
        QVERIFY(store::saveSetting(f.station.dbPath(), 13, "/srv/a/"));
        QVERIFY(store::saveSetting(f.db, 13, "/srv/b/"));
        // The count is needed beside the value: the last row read wins, so a second row for id 13
        // could go unnoticed when the settings are read.
        QCOMPARE(f.station.scalar("SELECT count(*) FROM Options").toInt(), 1);
        QCOMPARE(f.station.scalar("SELECT Option_Value FROM Options WHERE Option_ID=13"),
                 QVariant("/srv/b/"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
