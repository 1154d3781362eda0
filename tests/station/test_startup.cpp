// The start-up sequence without widgets: database checks, settings, category
// names, the section's filter, the greeting, the state without an order and
// the alert sound.

#include "device/wave.h"
#include "support/scripted_station.h"
#include "support/station_fixture.h"

#include <QRegularExpression>
#include <QtTest>

#include <cerrno>

using namespace tarvo;
using testing::StationFolder;

namespace {

// Drives the station's start-up on a prepared program folder and checks what it leaves behind: the
// messages shown, the calls the view received, and the resulting state and fields. Run does the
// whole start-up in its constructor, so the folder's database and files have to be ready before a
// Run is made. Where a test needs rows in tables that start-up itself creates, it makes a first
// Run, changes the rows and makes a second Run on the same folder. The sound tests build a
// ScriptedStation directly, because deferUntilPainted has to come before startUp.
struct Run : testing::ScriptedStation {

    explicit Run(const QString& folder) { station.startUp(folder, "1.2.3"); }
};

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void missingDatabase() {
        StationFolder folder(false);
        Run run(folder.path());
        QCOMPARE(run.prompt.transcript(),
                 QStringList({"Tarvo Startup|File Not Found: " + folder.dbPath()}));
        // This has to be the last call: one after it could enable part of the screen again.
        QCOMPARE(run.view.calls.last(), QStringLiteral("disableAll"));
        QVERIFY(!run.station.fields.formReady);
        QCOMPARE(run.state.messageResult, 1);
        // A plain SQLite open creates a missing file. Start-up must not do that, or the next start
        // would find an empty database instead of reporting the missing one.
        QVERIFY(!QFile::exists(folder.dbPath()));
        QCOMPARE(run.view.title, QStringLiteral("Tarvo Order Application   Version 1.2.3"));
    }

    void unusableDatabase() {
        StationFolder folder(false);
        QFile file(folder.dbPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // SQLite takes a zero-length file for a new, empty database, so the file needs real bytes
        // that are not a database header. The spaces fill it beyond one 4096-byte page.
        file.write("not a database at all, just text that fills a page" + QByteArray(4096, ' '));
        file.close();
        Run run(folder.path());
        QCOMPARE(run.prompt.records.size(), 1);
        QCOMPARE(run.prompt.records[0].title, QStringLiteral("Tarvo Startup"));
        // 26 is SQLite's SQLITE_NOTADB. Only the number is compared, as the words after it are not
        // this test's concern.
        QVERIFY(run.prompt.records[0].text.startsWith("26 "));
        QCOMPARE(run.view.calls.last(), QStringLiteral("disableAll"));
        QVERIFY(!run.station.fields.formReady);
    }

    void databaseWithoutOrderLines() {
        StationFolder folder;
        // The file is a valid database here, so the failure comes later than in the test above, as
        // SQLite's general error 1 when the table is used.
        folder.exec("DROP TABLE Order_Detail");
        Run run(folder.path());
        QCOMPARE(run.prompt.transcript(),
                 QStringList({"Tarvo Startup|1 no such table: Order_Detail"}));
        QVERIFY(!run.station.fields.formReady);
    }

    void freshStation() {
        StationFolder folder;
        Run run(folder.path() + "  "); // trimmed, separator kept
        // File names are appended straight to this path, so a lost separator or a kept space would
        // point every later file access elsewhere.
        QCOMPARE(run.state.appPath, folder.path());
        QCOMPARE(run.state.dbPath, folder.dbPath());
        QCOMPARE(run.prompt.transcript(),
                 QStringList({"Tarvo User Setting|Current User: N/A\r\n\r\nPlease SIGN-ON\r\n"
                              "(Options | User Sign-On)"}));
        QVERIFY(!run.view.getOrderEnabled);
        QVERIFY(!run.view.finalizeEnabled);
        QVERIFY(!run.view.scanPanelVisible);
        QVERIFY(!run.view.infoEnabled);
        QCOMPARE(run.state.orderNumber, -1);
        QVERIFY(run.station.fields.formReady);
        QVERIFY(run.state.soundEnabled);
        QCOMPARE(run.state.workSection, QStringLiteral("ALL"));
        QCOMPARE(run.state.lineDisplayMode, 2);
        QCOMPARE(run.state.sectionFilterText, QStringLiteral("All Sections"));
        QCOMPARE(run.station.fields.currentOrderDate, QDate::currentDate());
        // The whole list is compared, so an extra view call or a changed order fails here too.
        QCOMPARE(run.view.calls, QStringList({"scaleToDisplay", "hideDetailPanels",
                                              "markSectionSortActive", "disableDetails"}));
        QCOMPARE(folder.db().columns("Order_Detail").last(), QStringLiteral("CaseCount"));
    }

    // What a stopped write or an update left in the program folder goes at
    // the next start; the station's own hidden files stay.
    void leftoversGoAtStart() {
        StationFolder folder;
        const QDir app(folder.path());
        // The .tmp names are a dot, the name of the file being written, eight hex digits and .tmp.
        // The first is thus a leftover of .claim itself, and removing it must not take .claim
        // along.
        for (const char* name : {"..claim.0123abcd.tmp", ".X.RTN.89abcdef.tmp", ".claim"}) {
            QFile file(app.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The subfolder makes this directory non-empty, so a plain directory removal would fail
        // and the clean-up has to go down into it.
        QVERIFY(app.mkpath(".update-AbC123/sub"));
        Run run(folder.path());
        // Names with a leading dot are hidden, so without QDir::Hidden the list would come back
        // empty whatever was left. The filter then drops the database and other ordinary files.
        QCOMPARE(app.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                     .filter(QRegularExpression("^\\.")),
                 QStringList({".claim"}));
    }

    void categoryNames() {
        StationFolder folder;
        folder.exec("UPDATE Sales_categories SET Category_Desc='CANDY' WHERE Sales_category=3");
        folder.exec("DELETE FROM Sales_categories WHERE Sales_category=5");
        // These numbers lie on either side of the slots 0 to 12 checked below. Start-up has to
        // pass over them instead of using them as an index.
        folder.exec("INSERT INTO Sales_categories VALUES (13, 'NO SLOT'), (-1, 'NO SLOT')");
        folder.exec("INSERT INTO Sales_categories VALUES (0, 'ZERO')");
        Run run(folder.path());
        const auto& names = run.station.fields.categoryNames;
        QCOMPARE(names[0], QStringLiteral("ZERO"));
        QCOMPARE(names[1], QStringLiteral("CIGARETTES"));
        QCOMPARE(names[3], QStringLiteral("CANDY"));
        // With its row deleted, the category falls back to a name made from its number.
        QCOMPARE(names[5], QStringLiteral("CATEGORY 5"));
        QCOMPARE(names[12], QStringLiteral("CATEGORY 12"));
    }

    // Section 1 limits the lines to category 1, and 2 to all the others. Both 0 and ALL admit
    // everything, but only 0 gives a text. A number without a meaning of its own, such as 7, acts
    // like ALL yet is still kept as the work section.
    void workSection_data() {
        using store::SalesCategories;
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("withCategoryOne");
        QTest::addColumn<SalesCategories>("categories");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << "1" << true << SalesCategories::only(1) << "01 CIGARETTES";
        // The two-digit prefix comes from the filter and the rest from the category name, so the
        // fallback name gives "01 CATEGORY 1".
        QTest::newRow("1 unnamed") << "1" << false << SalesCategories::only(1) << "01 CATEGORY 1";
        QTest::newRow("2") << "2" << true << SalesCategories::allButCigarettes()
                           << "02-12 NON CIGARETTES";
        QTest::newRow("0") << "0" << true << SalesCategories::all() << "All Categories";
        QTest::newRow("ALL") << "ALL" << true << SalesCategories::all() << "";
        QTest::newRow("7") << "7" << true << SalesCategories::all() << "";
    }
    void workSection() {
        QFETCH(QString, section);
        QFETCH(bool, withCategoryOne);
        QFETCH(store::SalesCategories, categories);
        QFETCH(QString, text);
        StationFolder folder;
        Run first(folder.path()); // creates the settings table
        folder.exec("INSERT INTO Options VALUES (14, ?)", {section});
        if (!withCategoryOne)
            folder.exec("DELETE FROM Sales_categories WHERE Sales_category=1");
        Run run(folder.path());
        QCOMPARE(run.state.workSection, section);
        QVERIFY(run.station.fields.lineFilter.categories == categories);
        QCOMPARE(run.state.categoryFilterText, text);
    }

    void greetsTheSignedOnUser() {
        StationFolder folder;
        Run first(folder.path());
        // The password is no real hash: a user remembered from an earlier session is greeted
        // without a password check.
        folder.exec("INSERT INTO Users VALUES (7, 'PAT LEE', 'PAT', 'x')");
        // Option 15 holds the number of the signed-on user, which leads to the name in Users.
        folder.exec("INSERT INTO Options VALUES (15, '7')");
        Run run(folder.path());
        QCOMPARE(run.prompt.records.size(), 1);
        const QString text = run.prompt.records[0].text;
        QCOMPARE(run.prompt.records[0].title, QStringLiteral("Tarvo User Setting"));
        // Date and time depend on the moment of the run, so only their shape is checked. The
        // anchors still rule out any text before or after.
        QVERIFY2(QRegularExpression("^Welcome User: \r\n\r\n7 PAT LEE\r\n\r\nDate: "
                                    "\\d\\d/\\d\\d/\\d{4}\r\nTime: \\d\\d:\\d\\d:\\d\\d$")
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));
        QVERIFY(run.view.getOrderEnabled);
    }

    void unknownStoredUserStartsSignedOff() {
        StationFolder folder;
        Run first(folder.path());
        folder.exec("INSERT INTO Options VALUES (15, '99')");
        Run run(folder.path());
        // The stored 99 must not survive as the user number when no such user exists; 0 means
        // signed off.
        QCOMPARE(run.state.userNumber, 0);
        QCOMPARE(run.state.userName, QStringLiteral("N/A"));
        QVERIFY(run.prompt.records[0].text.contains("Please SIGN-ON"));
    }

    // A table the upkeep cannot create and a setting that does not convert
    // are shown, and start-up goes on with the settings read before it.
    void upkeepAndSettingsFailuresAreShown() {
        StationFolder folder;
        // SQLite ignores case in table names, so this table occupies the name Areas with the wrong
        // columns.
        folder.exec("CREATE TABLE areas (x INTEGER)");
        folder.exec("CREATE TABLE Options (Option_ID INTEGER, Option_Value TEXT)");
        // Section 14 is read first and kept. 'five' is not a number and ends the reading, so the
        // '3' behind it is never taken and the line sort below stays 0.
        folder.exec("INSERT INTO Options VALUES (14, '7'), (17, 'five'), (19, '3')");
        Run run(folder.path());
        // Only the first two messages are compared; start-up goes on and may show others after
        // them.
        QCOMPARE(run.prompt.transcript().mid(0, 2),
                 QStringList(
                     {"Error: 1|Error Creating Area Table", "Retrieve Settings|13 Type mismatch"}));
        QCOMPARE(run.prompt.records[0].kind, QStringLiteral("messageBox"));
        QCOMPARE(run.state.workSection, QStringLiteral("7"));
        QCOMPARE(run.state.scanEachLimit, 1);
        QCOMPARE(run.state.defaultLineSort, 0);
        QVERIFY(run.station.fields.formReady);
    }

    void soundAtStartUp_data() {
        QTest::addColumn<QString>("soundFile"); // "" for none
        QTest::addColumn<int>("deviceError");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("present") << "tarvo.WAV" << 0 << "" << true;
        // The file must be found on a case-sensitive file system too, and the loaded path must
        // carry the name as it is on disk.
        QTest::newRow("name in small letters") << "tarvo.wav" << 0 << "" << true;
        // %1 stands for the folder path, which is known only once the test has made its folder.
        QTest::newRow("missing") << "" << 0
                                 << "Enable Sound|'Sound File' not found. File Name: "
                                    "%1tarvo.WAV\r\n\r\nSound is not enabled."
                                 << false;
        // The sound file exists in this row and the device refuses it. ENODEV is 19 on Linux, the
        // number at the start of the message.
        QTest::newRow("no audio device")
            << "tarvo.WAV" << ENODEV << "Load Sound File|19 No audio output device" << false;
    }
    // Opened by the start-up itself, or left by it until the screen has
    // painted: then the same words and the same state come with the later
    // call, and only once.
    void soundAtStartUp() {
        QFETCH(QString, soundFile);
        QFETCH(int, deviceError);
        QFETCH(QString, message);
        QFETCH(bool, enabled);
        StationFolder folder;
        // Removed first so that the row alone decides which sound file is there; a ready-made one
        // would spoil the "missing" and small-letters rows.
        QFile::remove(folder.path() + "tarvo.WAV");
        if (!soundFile.isEmpty()) {
            QFile file(folder.path() + soundFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(device::alertToneWave());
        }
        const QStringList expected =
            message.isEmpty() ? QStringList()
                              : QStringList{QString(message).replace("%1", folder.path())};
        for (const bool deferred : {false, true}) {
            testing::ScriptedStation run;
            run.sound.loadFailure = {deviceError, "No audio output device"};
            if (deferred)
                run.station.deferUntilPainted();
            run.station.startUp(folder.path(), "1.0.0");
            const auto shown = [&] {
                // Each start also shows the sign-on message, whose title begins with "Tarvo User";
                // the negative lookahead leaves it out.
                return run.prompt.transcript().filter(QRegularExpression("^(?!Tarvo User)"));
            };
            if (deferred) {
                QCOMPARE(shown(), QStringList());
                QVERIFY(run.sound.loadedPath.isEmpty());
                // Until the file is tried, the flag only says that sound is wanted. A failed
                // attempt in finishStartUp turns it off.
                QVERIFY(run.state.soundEnabled);
                run.station.finishStartUp();
            }
            QCOMPARE(shown(), expected);
            QCOMPARE(run.state.soundEnabled, enabled);
            QCOMPARE(run.sound.loadedPath, enabled ? folder.path() + soundFile : QString());
            QVERIFY(run.station.fields.formReady);
            QCOMPARE(run.sound.plays, 0);
            run.station.finishStartUp(); // opened, or tried, once
            QCOMPARE(shown(), expected);
        }
    }

    // A station that found no database opens no sound, later neither.
    void noSoundWithoutDatabase() {
        StationFolder folder(false);
        testing::ScriptedStation run;
        run.station.deferUntilPainted();
        run.station.startUp(folder.path(), "1.0.0");
        // The deferral was asked for before start-up failed, so this call must find nothing left
        // to open. The single message counted below is the one about the missing database.
        run.station.finishStartUp();
        QVERIFY(!run.state.soundEnabled);
        QVERIFY(run.sound.loadedPath.isEmpty());
        QCOMPARE(run.prompt.records.size(), 1);
    }
};

// Creates a QCoreApplication only, so the tests run without a display and must not create widgets.
QTEST_GUILESS_MAIN(TestStartup)
#include "test_startup.moc"
