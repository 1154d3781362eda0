// Reading and writing the settings rows.

#include "store/schema.h"
#include "store/settings.h"
#include "support/scripted_prompt.h"
#include "support/station_fixture.h"

#include <QtTest>

using namespace tarvo;
using testing::StationFolder;

class TestSettings : public QObject {
    Q_OBJECT

    struct Fixture {
        StationFolder station;
        StationState state;
        testing::ScriptedPrompt prompt;
        Dialogs dialogs{state, prompt};
        QString lineSortOrder = "unchanged";
        Fixture() {
            state.appPath = station.path();
            state.dbPath = station.dbPath();
            store::optionTableCheck(state.dbPath, dialogs);
        }
        void option(int id, const QString& value) {
            station.exec("INSERT INTO Options (Option_ID, Option_Value) VALUES (?, ?)",
                         {id, value});
        }
    };

private slots:
    void defaultsWithoutRows() {
        Fixture f;
        QVERIFY(store::retrieveSettings(f.state, f.lineSortOrder, f.dialogs));
        QCOMPARE(f.state.hostPath, f.station.path());
        QCOMPARE(f.state.workSection, QStringLiteral("ALL"));
        QCOMPARE(f.state.userNumber, 0);
        QCOMPARE(f.state.quantityEntryMode, 0);
        QCOMPARE(f.state.scanEachLimit, 1);
        QCOMPARE(f.state.exitSignOffMode, 0);
        QCOMPARE(f.lineSortOrder, QStringLiteral("SECTION, LOCATION, DESCRIPTION"));
    }

    void rows() {
        Fixture f;
        f.option(13, "/srv/host");
        f.option(14, "7");
        f.option(15, "12");
        f.option(16, "1");
        f.option(17, "5");
        f.option(18, " 2 ");
        f.option(19, "3");
        f.option(12, "not a setting");
        f.option(14, "9"); // the last row read wins
        QVERIFY(store::retrieveSettings(f.state, f.lineSortOrder, f.dialogs));
        QCOMPARE(f.state.hostPath, QStringLiteral("/srv/host")); // used as stored
        QCOMPARE(f.state.workSection, QStringLiteral("9"));
        QCOMPARE(f.state.userNumber, 12);
        QCOMPARE(f.state.quantityEntryMode, 1);
        QCOMPARE(f.state.scanEachLimit, 5);
        QCOMPARE(f.state.exitSignOffMode, 2);
        QCOMPARE(f.lineSortOrder, QStringLiteral("LINE_NUMBER"));
        QVERIFY(f.prompt.records.isEmpty());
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
        QTest::newRow("not a number") << "abc"
                                      << "SECTION, LOCATION, DESCRIPTION";
    }
    void lineSort() {
        QFETCH(QString, value);
        QFETCH(QString, sort);
        Fixture f;
        f.option(19, value);
        QVERIFY(store::retrieveSettings(f.state, f.lineSortOrder, f.dialogs));
        QCOMPARE(f.lineSortOrder, sort);
        QVERIFY(f.prompt.records.isEmpty());
    }

    // A bad value stops the reading: rows before it stay applied, the rest
    // are not read and the sort keeps its text.
    void badValueStopsTheRead_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("text") << 17 << QVariant("five") << "13 Type mismatch";
        QTest::newRow("too wide") << 16 << QVariant("70000") << "6 Overflow";
        QTest::newRow("no value") << 18 << QVariant() << "94 Invalid use of Null";
    }
    void badValueStopsTheRead() {
        QFETCH(int, id);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        Fixture f;
        f.option(15, "12");
        f.station.exec("INSERT INTO Options (Option_ID, Option_Value) VALUES (?, ?)", {id, value});
        f.option(19, "3");
        QVERIFY(!store::retrieveSettings(f.state, f.lineSortOrder, f.dialogs));
        QCOMPARE(f.state.userNumber, 12);
        QCOMPARE(f.state.defaultLineSort, 0);
        QCOMPARE(f.lineSortOrder, QStringLiteral("unchanged"));
        QCOMPARE(f.prompt.transcript(), QStringList({"Retrieve Settings|" + message}));
    }

    void saveAddsThenEdits() {
        Fixture f;
        QVERIFY(store::saveSetting(f.state.dbPath, 13, "/srv/a/"));
        QVERIFY(store::saveSetting(f.state.dbPath, 13, "/srv/b/"));
        QCOMPARE(f.station.scalar("SELECT count(*) FROM Options").toInt(), 1);
        QCOMPARE(f.station.scalar("SELECT Option_Value FROM Options WHERE Option_ID=13"),
                 QVariant("/srv/b/"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
