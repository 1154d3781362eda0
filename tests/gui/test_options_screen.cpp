// The options screen, offscreen: its controls, and a sign-on through them.

#include "gui/options/options_prompt.h"
#include "store/users.h"
#include "support/controls.h"
#include "support/scripted_station.h"
#include "support/station_fixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace tarvo;
using testing::child;
using testing::StationFolder;

// One test walks through a whole sign-on, and its steps build on each other: the refused attempt
// leaves the panel open for the accepted one, which in turn brings back the menu.
class TestOptionsScreen : public QObject {
    Q_OBJECT
private slots:
    void signOnThroughTheScreen() {
        StationFolder folder;
        // The user has to exist before the screen is built and used, and the password is stored as
        // a hash, so the test types the plain "abc" later.
        folder.exec("INSERT INTO Users VALUES (7, 'ANN LEE', 'ANN', ?)",
                    {*store::hashPassword("abc")});
        testing::ScriptedStation run;
        run.station.startUp(folder.path(), "1.2.3");
        // Messages from the start-up are dropped, so the counts below cover the sign-on alone.
        run.prompt.records.clear();

        options::OptionsPrompt screen(run.station, nullptr);
        screen.show();
        QCOMPARE(screen.windowTitle(),
                 QStringLiteral("Options - Tarvo Order Application   Version 1.2.3"));
        QCOMPARE(screen.size(), QSize(420, 518));
        QVERIFY(!(screen.windowFlags() & Qt::WindowCloseButtonHint));
        // These controls are checked for existence by name; a failure prints the missing name.
        for (const char* name :
             {"Frame1",   "frmSettings", "Label3",     "Text1",    "Label2",  "Combo1",
              "Label4",   "Command9",    "Command8",   "Label5",   "Label6",  "Label7",
              "Command5", "Command4",    "frmRefresh", "Text2",    "Label1",  "Command3",
              "Command2", "frmUtil",     "List2",      "Command6", "Command7"})
            QVERIFY2(screen.findChild<QWidget*>(name), name);
        auto* menu = child<QListWidget>(screen, "List1");
        auto* ok = child<QPushButton>(screen, "Command1");
        auto* panel = child<QGroupBox>(screen, "frmSignon");
        QCOMPARE(menu->count(), 8);
        QCOMPARE(menu->currentItem()->text(), QStringLiteral("Continue Processing"));
        QCOMPARE(panel->title(), QStringLiteral("USER SIGN-ON"));
        QVERIFY(panel->isHidden());

        // Selecting the entry does not open the panel by itself; the OK button acts on the current
        // row.
        menu->setCurrentRow(options::SignOnEntry);
        ok->click();
        QVERIFY(panel->isVisible());
        // The menu and its button are locked while the panel is open, so no other entry can be
        // started in the middle of a sign-on.
        QVERIFY(!menu->isEnabled() && !ok->isEnabled());
        auto* users = child<QComboBox>(screen, "Combo2");
        auto* password = child<QLineEdit>(screen, "Text3");
        QCOMPARE(users->currentText(), QStringLiteral("Select User ID"));
        QCOMPARE(child<QLabel>(screen, "Label7")->text(), QStringLiteral("Current User: 0 N/A"));

        // Index 0 holds the "Select User ID" text, so the first user is at index 1.
        users->setCurrentIndex(1);
        QTest::keyClicks(password, "abd");
        QCOMPARE(password->displayText(), QStringLiteral("***"));
        child<QPushButton>(screen, "Command5")->click();
        QCOMPARE(run.prompt.transcript(), QStringList{"USER SIGN-ON|Invalid User / Password"});
        QVERIFY(panel->isVisible());
        // A refusal keeps the typed text, which is why the field is cleared before the next
        // attempt.
        QCOMPARE(password->text(), QStringLiteral("abd"));

        password->clear();
        // Six characters are typed and the last space is cut off. The two spaces that remain do
        // not spoil the match with "abc".
        QTest::keyClicks(password, "abc   ");
        QCOMPARE(password->text(), QStringLiteral("abc  ")); // five at most
        // Return in the password field signs on without a click on the button used above.
        QTest::keyClick(password, Qt::Key_Return);
        QCOMPARE(run.state.userNumber, 7);
        // The earlier refusal and the welcome make two.
        QCOMPARE(run.prompt.records.size(), 2);
        QCOMPARE(run.prompt.transcript().last(),
                 QStringLiteral("Tarvo User Setting|Welcome User: 7 ANN LEE"));
        QVERIFY(panel->isHidden());
        QVERIFY(password->text().isEmpty());
        QVERIFY(menu->isEnabled() && ok->isEnabled());
        QCOMPARE(menu->currentRow(), int(options::ContinueEntry));
        QVERIFY(run.view.getOrderEnabled);

        // The accepted sign-on put the menu back on its continue entry, so this click closes the
        // screen, and the choice can still be read once it is hidden.
        ok->click();
        QVERIFY(screen.isHidden());
        QCOMPARE(screen.menu().choice(), options::ContinueEntry);
    }
};

QTEST_MAIN(TestOptionsScreen)
#include "test_options_screen.moc"
