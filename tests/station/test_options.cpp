// The options menu without its screen: exit and sign-off, sign-on, the
// Settings panel, the refresh and the rule that forces a restart.

#include "station/options.h"
#include "store/users.h"
#include "support/scripted_station.h"
#include "support/station_fixture.h"

#include <QtTest>

using namespace tarvo;
using options::OptionsMenu;
using testing::StationFolder;

namespace {

// One run of the station, from start-up to the options menu.
struct Run : testing::ScriptedStation {
    // The menu is built before the constructor body below runs start-up, and it works on the
    // station of the base class, which the language constructs first. What the menu shows
    // therefore comes from the station as it stands when a method is called.
    OptionsMenu menu{station};

    // Constructing a Run is the start-up, so a test restarts the station by making another Run on
    // the same folder. A bare `Run{folder};` starts it and drops it at once, leaving only what
    // start-up did to the folder. Tests do this before they write Options or Areas rows by hand,
    // while Users rows are also added without it.
    explicit Run(const StationFolder& folder) { station.startUp(folder.path(), "1.2.3"); }
    // Forgets the start-up's greeting.
    Run& quiet() {
        // Clears the recorded prompts alone: scripted answers and station state stay. Tests that
        // count records or compare a whole transcript call this first, otherwise the start-up's
        // own messages would be counted too.
        prompt.records.clear();
        return *this;
    }
};

// The password is stored as the hash that sign-on checks against, so tests can go on to type the
// plain text. The ID need not be unique and the number is not limited here: signOn adds ANN twice
// and a user 123456.
void addUser(const StationFolder& folder, const QString& id, const QString& name,
             const QString& password, int number) {
    folder.exec("INSERT INTO Users (UserID, UserName, UserPassword, UserNumber) "
                "VALUES (?, ?, ?, ?)",
                {id, name, *store::hashPassword(password), number});
}

// Deletes before it inserts, so an ID has one row afterwards whatever stood there before. The IDs
// used in these tests are 13 for the host folder, 14 for the pick area, 15 for the number of the
// signed-on user (0 for nobody), 17 for the scan limit and 18 for the exit setting.
void setOption(const StationFolder& folder, int id, const QString& value) {
    folder.exec("DELETE FROM Options WHERE Option_ID=?", {id});
    folder.exec("INSERT INTO Options VALUES (?, ?)", {id, value});
}

// Gives a null QVariant when the option has no row; signOn relies on this to tell "never stored"
// from a stored value.
QVariant storedOption(const StationFolder& folder, int id) {
    return folder.scalar("SELECT Option_Value FROM Options WHERE Option_ID=?", {id});
}

// A failed QVERIFY returns from this helper only. The test is marked as failed, but its caller
// carries on without the file.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A host folder holding the three reference files, made the station's host
// folder by a start-up and the setting; its path.
QString hostWithReferenceFiles(const StationFolder& folder, const QTemporaryDir& hostDir,
                               const QByteArray& categories, const QByteArray& users,
                               const QByteArray& areas) {
    // File names are appended directly to this path, so it must end in a slash, the same form in
    // which saveSettings stores a host folder.
    const QString hostPath = hostDir.path() + u'/';
    writeFile(hostPath + "scats.dat", categories);
    writeFile(hostPath + "eu.dat", users);
    writeFile(hostPath + "area.dat", areas);
    // This start-up has to come before setOption, which writes to the Options table. The setting
    // is stored after it, so the host folder takes effect in the next Run the test makes, not in
    // this one.
    Run{folder};
    setOption(folder, 13, hostPath);
    return hostPath;
}

} // namespace

// Each test works in a StationFolder of its own, so no rows or files pass from one test to
// another. State that should survive a restart is checked through the folder or a second Run, and
// state of the running station through run.state and run.view.
class TestOptions : public QObject {
    Q_OBJECT
private slots:
    // "Exit Application" by the exit setting, and "User Sign-Off/Exit".
    void exitAndSignOff_data() {
        // Entry 1 follows the exit setting: "0" keeps the user, "1" asks, "2" signs off. Entry 3
        // signs off whatever the setting, which its row shows by pairing it with "0". storedUser
        // is what option 15 must hold afterwards.
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("choice"); // -2: no prompt expected
        QTest::addColumn<QString>("storedUser");
        QTest::newRow("stays signed on") << 1 << "0" << -2 << "7";
        QTest::newRow("asked, sign-off") << 1 << "1" << 0 << "0";
        QTest::newRow("asked, exit only") << 1 << "1" << 1 << "7";
        QTest::newRow("always signed off") << 1 << "2" << -2 << "0";
        QTest::newRow("sign-off entry") << 3 << "0" << -2 << "0";
    }
    void exitAndSignOff() {
        QFETCH(int, entry);
        QFETCH(QString, mode);
        QFETCH(int, choice);
        QFETCH(QString, storedUser);
        StationFolder folder;
        // Start-up runs once before the rows are written and again below, so that the second Run
        // starts with user 7 already signed on and the exit setting in place.
        Run{folder};
        addUser(folder, "PAT", "PAT LEE", "pw", 7);
        setOption(folder, 15, "7");
        setOption(folder, 18, mode);
        Run run(folder);
        run.quiet();
        // An answer is scripted only where a prompt is expected: 0 picks "EXIT / SIGN-OFF" and 1
        // picks "EXIT ONLY". For -2 the test checks further down that nothing was asked.
        if (choice >= 0)
            run.prompt.choiceAnswers << choice;
        const auto outcome = run.menu.confirm(entry);
        QVERIFY(outcome.close);
        QCOMPARE(int(run.menu.choice()), entry);
        QCOMPARE(storedOption(folder, 15).toString(), storedUser);
        if (choice < 0) {
            QVERIFY(run.prompt.records.isEmpty());
            return;
        }
        QCOMPARE(run.prompt.records.size(), 1);
        const auto& asked = run.prompt.records[0];
        QCOMPARE(asked.title, QStringLiteral("EXIT APPLICATION"));
        QCOMPARE(asked.text, QString());
        QCOMPARE(asked.entries, QStringList({"EXIT / SIGN-OFF", "EXIT ONLY"}));
        // Sign-off is the entry preselected, so confirming the prompt without moving the selection
        // signs the user off.
        QCOMPARE(asked.preselect, 0);
    }

    // The sign-on list sorts its IDs without regard to letter case.
    void signOnListIgnoresCase() {
        StationFolder folder;
        // The IDs mix upper and lower case on purpose: a plain comparison of character codes would
        // give Amy, CARL, bob, because capitals come before small letters.
        addUser(folder, "bob", "BOB", "1", 1);
        addUser(folder, "CARL", "CARL", "2", 2);
        addUser(folder, "Amy", "AMY", "3", 3);
        Run run(folder);
        run.quiet();
        QCOMPARE(run.menu.openSignOn().users,
                 QStringList({"Select User ID", "Amy", "bob", "CARL"}));
    }

    // userIndex is a position in the list that openSignOn returns, where 0 is the "Select User ID"
    // line. The message column is the prompt's title and text joined by "|". A refused sign-on
    // leaves user number 0 and the name "N/A".
    void signOn_data() {
        QTest::addColumn<int>("userIndex");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("orderNumber");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("userNumber");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<bool>("admin");
        // The list: "Select User ID", "ANN", "ANN", "BOSS", "LONG".
        QTest::newRow("right") << 1 << "abc" << -1 << "Tarvo User Setting|Welcome User: 7 ANN LEE"
                               << 7 << "ANN LEE" << false;
        // A blank typed after the password is ignored: "abc " signs on the user whose password is
        // "abc".
        QTest::newRow("trailing blank")
            << 1 << "abc " << -1 << "Tarvo User Setting|Welcome User: 7 ANN LEE" << 7 << "ANN LEE"
            << false;
        // Two users share the ID ANN, so the ID alone cannot tell them apart. Position 2 with
        // "xyz" must reach user 8, which shows that the chosen row decides and not the first match
        // for the ID.
        QTest::newRow("second row of the same ID")
            << 2 << "xyz" << -1 << "Tarvo User Setting|Welcome User: 8 ANN KIM" << 8 << "ANN KIM"
            << false;
        QTest::newRow("order held")
            << 1 << "abc" << 42 << "Tarvo User Setting|Welcome User: 7 ANN LEE" << 7 << "ANN LEE"
            << false;
        // The stored name is "Big Boss e admin". Sign-on cuts the mark off and keeps "Big Boss" in
        // the state, with *ADMIN* only in the message; after a start-up the state's name itself
        // carries *ADMIN*, as adminMarkAtStartUp shows.
        QTest::newRow("administrator")
            << 3 << "12345" << -1 << "Tarvo User Setting|Welcome User: 9 Big Boss *ADMIN* " << 9
            << "Big Boss" << true;
        QTest::newRow("wrong") << 1 << "abd" << -1 << "USER SIGN-ON|Invalid User / Password" << 0
                               << "N/A" << false;
        // "ab" is the beginning of the right password "abc", so a comparison that stopped at the
        // end of the typed text would wrongly accept it.
        QTest::newRow("leading part only")
            << 1 << "ab" << -1 << "USER SIGN-ON|Invalid User / Password" << 0 << "N/A" << false;
        QTest::newRow("nobody chosen")
            << 0 << "abc" << -1 << "USER SIGN-ON|Please Select A User ID" << 0 << "N/A" << false;
        // The password is right here, so the refusal rests on the number alone: 123456 is above
        // 99999, and the names of claimed files carry the user as five digits, as in _USER00007.
        QTest::newRow("six-digit user number")
            << 4 << "long" << -1
            << "USER SIGN-ON|User number 123456 cannot sign on: order files carry user numbers "
               "from 1 to 99999.\r\n\r\nAsk for a user number in that range."
            << 0 << "N/A" << false;
    }
    void signOn() {
        QFETCH(int, userIndex);
        QFETCH(QString, password);
        QFETCH(int, orderNumber);
        QFETCH(QString, message);
        QFETCH(int, userNumber);
        QFETCH(QString, userName);
        QFETCH(bool, admin);
        StationFolder folder;
        // BOSS is added first but listed third, so the positions in the data rows hold only if the
        // list is sorted and signOn counts in the sorted list.
        addUser(folder, "BOSS", "Big Boss e admin", "12345", 9);
        addUser(folder, "ANN", "ANN LEE", "abc", 7);
        addUser(folder, "ANN", "ANN KIM", "xyz", 8);
        addUser(folder, "LONG", "LONG NUMBER", "long", 123456);
        Run run(folder);
        run.quiet();
        // -1 stands for no order and 42 for one in hand. The number is set directly in the state,
        // with no order rows behind it, because sign-on only has to decide which buttons to
        // enable.
        run.state.orderNumber = orderNumber;
        // The panel is opened before signOn because userIndex refers to the list built here.
        const auto form = run.menu.openSignOn();
        QCOMPARE(form.users, QStringList({"Select User ID", "ANN", "ANN", "BOSS", "LONG"}));
        QCOMPARE(form.currentUser, QStringLiteral("Current User: 0 N/A"));
        const auto outcome = run.menu.signOn(userIndex, password);
        QCOMPARE(run.prompt.transcript(), QStringList{message});
        QCOMPARE(run.state.userNumber, userNumber);
        QCOMPARE(run.state.userName, userName);
        QCOMPARE(run.state.userIsAdmin, admin);
        const bool signedOn = userNumber != 0;
        QCOMPARE(outcome.closePanel, signedOn);
        // A refused sign-on must not write option 15 at all; otherwise the next start-up would
        // find a stored user.
        QCOMPARE(storedOption(folder, 15).isNull(), !signedOn);
        if (!signedOn) {
            QVERIFY(!run.view.getOrderEnabled);
            return;
        }
        QCOMPARE(outcome.select, int(options::ContinueEntry));
        QCOMPARE(storedOption(folder, 15).toInt(), userNumber);
        // Without an order the user may fetch one, so Get Order is enabled and Finalize is not.
        // With order 42 in hand it is the other way round.
        QCOMPARE(run.view.getOrderEnabled, orderNumber == -1); // unchanged with an order
        QCOMPARE(run.view.finalizeEnabled, orderNumber != -1);
        // Signing on does not count as a changed setting, so the menu stays usable without a
        // restart.
        QVERIFY(!run.menu.settingsChanged());
    }

    // The administrator mark as start-up shows it.
    void adminMarkAtStartUp_data() {
        // The mark is a closing "E ADMIN" in either letter case. Start-up replaces it, together
        // with the blank before it, by " *ADMIN* ", trailing blank included: "Pat e admin" becomes
        // "Pat *ADMIN* ".
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("admin");
        QTest::newRow("upper case") << "PAT LEE E ADMIN"
                                    << "PAT LEE *ADMIN* " << true;
        QTest::newRow("lower case") << "Pat e admin"
                                    << "Pat *ADMIN* " << true;
        // Nothing precedes the mark here, so the result is the replacement text alone and begins
        // with its blank.
        QTest::newRow("the mark alone") << "E ADMIN"
                                        << " *ADMIN* " << true;
        QTest::newRow("no mark") << "PAT ADMIN"
                                 << "PAT ADMIN" << false;
    }
    void adminMarkAtStartUp() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(bool, admin);
        StationFolder folder;
        Run{folder};
        addUser(folder, "PAT", name, "pw", 7);
        setOption(folder, 15, "7");
        Run run(folder);
        QCOMPARE(run.state.userName, shown);
        QCOMPARE(run.state.userIsAdmin, admin);
    }

    void settingsPanel() {
        StationFolder folder;
        Run{folder};
        // The areas arrive unsorted, with 01 twice and one empty code. The panel must offer ALL,
        // 01, 02: sorted, each code once, the empty one left out.
        for (const char* area : {"02", "01", "01", ""})
            folder.exec("INSERT INTO Areas VALUES (1, ?, 'x')", {area});
        setOption(folder, 14, "07"); // not among the areas
        Run run(folder);
        run.quiet();
        auto form = run.menu.openSettings();
        QCOMPARE(form.sections, QStringList({"ALL", "01", "02"}));
        QCOMPARE(form.selected, 0);
        // No host folder has been stored yet, so the panel shows the station's own folder.
        QCOMPARE(form.path, folder.path());
        QCOMPARE(form.currentUser, QStringLiteral("Current User: 0 N/A"));

        // The blanks around the path are trimmed and the missing slash is added, so "  /srv/host "
        // is stored as "/srv/host/". The pick area passed is the one the form had selected, which
        // replaces the unknown "07" with ALL.
        const auto outcome = run.menu.saveSettings("  /srv/host ", form.sections[form.selected]);
        QCOMPARE(run.prompt.transcript(),
                 QStringList({"Save Settings|OK to save settings ?",
                              "Save Settings|Settings were saved. Please exit and restart the "
                              "application."}));
        QCOMPARE(outcome.select, int(options::ExitEntry));
        QCOMPARE(storedOption(folder, 13).toString(), QStringLiteral("/srv/host/"));
        QCOMPARE(storedOption(folder, 14).toString(), QStringLiteral("ALL"));
        // The running station takes the new host folder at once, although the message asks for a
        // restart.
        QCOMPARE(run.state.hostPath, QStringLiteral("/srv/host/"));

        run.menu.saveSettings("/srv/other/", "02"); // edits the rows
        QCOMPARE(folder.scalar("SELECT count(*) FROM Options WHERE Option_ID IN (13, 14)"), 2);
        QCOMPARE(storedOption(folder, 14).toString(), QStringLiteral("02"));
        QCOMPARE(run.menu.openSettings().selected, 2);
    }

    void saveCancelledStoresNothing() {
        StationFolder folder;
        Run run(folder);
        run.quiet();
        // The save asks through the OK/Cancel prompt, while the refresh asks through the message
        // box; the two have separate answer queues, so an answer put in the wrong one would not
        // reach its prompt.
        run.prompt.okCancelAnswers << Answer::Cancel;
        const auto outcome = run.menu.saveSettings("/srv/host", "ALL");
        // Cancelling still closes the panel and moves the selection to the exit entry, just as a
        // save does. Only settingsChanged, the rows and the host path show that nothing was
        // stored.
        QVERIFY(outcome.closePanel);
        QCOMPARE(outcome.select, int(options::ExitEntry));
        QVERIFY(!run.menu.settingsChanged());
        QCOMPARE(folder.scalar("SELECT count(*) FROM Options").toInt(), 0);
        QCOMPARE(run.state.hostPath, folder.path());
    }

    void saveFailureIsReported() {
        StationFolder folder;
        Run run(folder);
        run.quiet();
        // The table goes after start-up, so the station has its database open and only the save
        // itself fails.
        folder.exec("DROP TABLE Options");
        run.menu.saveSettings("/srv/host", "ALL");
        // The first record is the question whether to save, the second the database's own error
        // text. A failed save must not set settingsChanged, or the user would be forced to restart
        // for nothing.
        QCOMPARE(run.prompt.records.size(), 2);
        QCOMPARE(run.prompt.records[1].title, QStringLiteral("Save Settings"));
        QVERIFY(run.prompt.records[1].text.contains("no such table"));
        QVERIFY(!run.menu.settingsChanged());
    }

    // After a saved change only "Exit Application" is accepted.
    void changedSettingsForceARestart() {
        StationFolder folder;
        Run run(folder);
        run.menu.saveSettings("/srv/host", "ALL");
        // Called after the save, not before it, because the save leaves records of its own that
        // would upset the count of four below.
        run.quiet();
        for (int entry : {0, 2, 6, 7}) {
            const auto outcome = run.menu.confirm(entry);
            QVERIFY(!outcome.close);
            QCOMPARE(outcome.panel, options::Panel::None);
            QCOMPARE(outcome.select, int(options::ExitEntry));
            // choice() reports the entry last confirmed even when it was refused.
            QCOMPARE(int(run.menu.choice()), entry);
        }
        QCOMPARE(run.prompt.transcript().size(), 4);
        QCOMPARE(run.prompt.transcript().first(),
                 QStringLiteral("New Settings|You must Exit / Restart the application"));
        QCOMPARE(run.sound.plays, 0);
        QVERIFY(run.menu.confirm(options::ExitEntry).close);
    }

    void entriesWithoutDatabase() {
        // `false` makes a folder without a database. The last check of this test makes sure that
        // neither start-up nor a menu entry creates one along the way.
        StationFolder folder(false);
        Run run(folder);
        run.quiet();
        // These four entries need the database, so each answers with a message titled with its own
        // menu caption. Entry 3 is the sign-off, which therefore does not close the menu here,
        // while the plain exit still does.
        for (int entry : {2, 3, 4, 5}) {
            const auto outcome = run.menu.confirm(entry);
            QVERIFY(!outcome.close);
            QCOMPARE(outcome.panel, options::Panel::None);
            QCOMPARE(run.prompt.records.last().title, options::menuEntries()[entry]);
            QVERIFY(run.prompt.records.last().text.startsWith("This station has no database."));
        }
        QCOMPARE(run.menu.confirm(options::UtilitiesEntry).panel, options::Panel::Utilities);
        run.menu.confirm(options::SoundCheckEntry);
        QCOMPARE(run.sound.plays, 1);
        QVERIFY(run.menu.confirm(options::ContinueEntry).close);
        QVERIFY(run.menu.confirm(options::ExitEntry).close);
        // Only the four refusals above were recorded: utilities, sound check, continue and exit
        // work without a message.
        QCOMPARE(run.prompt.records.size(), 4);
        QVERIFY(!QFile::exists(folder.dbPath()));
    }

    void soundCheckPlaysWithoutSound() {
        StationFolder folder;
        Run run(folder);
        // The setting silences the station in use, but a sound check has to be heard, so it plays
        // all the same.
        run.state.soundEnabled = false;
        const auto outcome = run.menu.confirm(options::SoundCheckEntry);
        QVERIFY(!outcome.close);
        QCOMPARE(run.sound.plays, 1);
    }

    void refreshCancelled() {
        StationFolder folder;
        Run run(folder);
        run.quiet();
        run.prompt.messageBoxAnswers << Answer::Cancel;
        const auto outcome = run.menu.refresh();
        // A cancelled refresh keeps its panel open, unlike a cancelled save of the settings.
        QVERIFY(!outcome.closePanel);
        QVERIFY(!run.menu.settingsChanged());
        QCOMPARE(run.prompt.transcript(),
                 QStringList{"Host: " + folder.path() + "|OK to retrieve data from host ?"});
    }

    // What a refresh leaves out is said file by file, in the order of the
    // files and their lines.
    void refreshSaysWhatItLeavesOut() {
        StationFolder folder;
        QTemporaryDir hostDir;
        const QString hostPath = hostWithReferenceFiles(
            folder, hostDir, "01~FIRST\r\nAB~x\r\n",
            "A~Ann~pw~1\r\nZED~Z~pw~0\r\nTWO~B TWO~pw~00\r\nB~Bob~pw~two\r\nC~Cy~pw~3\r\n",
            "1~01~CIGARETTES\r\n2~ABCDEFG~X\r\n");
        Run run(folder);
        run.quiet();
        run.menu.refresh();
        QCOMPARE(run.prompt.transcript(),
                 QStringList({"Host: " + hostPath + "|OK to retrieve data from host ?",
                              "Retrieve Category Info|13 Type mismatch (scats.dat line 2)",
                              "Retrieve User Info|Invalid User Number (Zero Entry) - User ZED is "
                              "not available.",
                              "Retrieve User Info|Invalid User Number (Zero Entry) - User TWO is "
                              "not available.",
                              "Retrieve User Info|13 Type mismatch (eu.dat line 4). The rest of "
                              "eu.dat was not loaded.",
                              "Retrieve Area Info|5 area.dat line 2: the area code \"ABCDEFG\" is "
                              "longer than 5 characters",
                              "Host: " + hostPath +
                                  "|Process complete. Please exit and restart the "
                                  "application."}));
    }

    // A new station: the host sends its reference files; after the refresh
    // and a restart a user signs on, and the exit setting the host sent
    // signs the user off.
    void refreshRestartSignOnAndExit() {
        StationFolder folder;
        QTemporaryDir hostDir;
        // scats.dat carries options beside the categories: 03 names category 3, 17 sets the scan
        // limit to 5 and 18 sets the exit setting to "2", which signs off without asking.
        const QString hostPath =
            hostWithReferenceFiles(folder, hostDir, "03~CANDY\r\n17~5\r\n18~2\r\n",
                                   "ANN~ANN LEE~abc~7~\r\n", "1~01~CIGARETTES\r\n");
        {
            // The block ends this Run before the next one begins, as a restart would, so the
            // second station can know only what the folder kept.
            Run first(folder);
            first.quiet();
            QCOMPARE(first.menu.confirm(options::RefreshEntry).panel, options::Panel::Refresh);
            const auto outcome = first.menu.refresh();
            QCOMPARE(outcome.select, int(options::ExitEntry));
            QCOMPARE(first.prompt.transcript(),
                     QStringList({"Host: " + hostPath + "|OK to retrieve data from host ?",
                                  "Host: " + hostPath +
                                      "|Process complete. Please exit and restart the "
                                      "application."}));
            QVERIFY(first.menu.confirm(options::ExitEntry).close);
        }
        {
            Run second(folder);
            QCOMPARE(second.state.scanEachLimit, 5);
            QCOMPARE(second.station.fields.categoryNames[3], QStringLiteral("CANDY"));
            QCOMPARE(second.menu.openSettings().sections, QStringList({"ALL", "01"}));
            second.menu.openSignOn();
            // A wrong password leaves the panel open, and the right one is then accepted without
            // opening it again.
            QVERIFY(!second.menu.signOn(1, "abd").closePanel);
            QVERIFY(second.menu.signOn(1, "abc").closePanel);
            QCOMPARE(second.state.userNumber, 7);
            QVERIFY(second.menu.confirm(options::ExitEntry).close);
        }
        Run third(folder);
        // Exit setting "2" stored user 0 when the second station closed, so this start-up finds
        // nobody signed on. quiet() is not called here because the greeting is what the next line
        // checks.
        QCOMPARE(third.state.userNumber, 0);
        QVERIFY(third.prompt.records[0].text.contains("Please SIGN-ON"));
    }
};

// Runs the tests under QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestOptions)
#include "test_options.moc"
