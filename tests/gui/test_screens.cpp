// The real screens, offscreen: the main screen's controls and states, and the
// shared dialogs and keypad.

#include "device/scaling.h"
#include "gui/dialogs/line_dialogs.h"
#include "gui/dialogs/station_dialogs.h"
#include "gui/main/tarvo_main.h"
#include "gui/main/traffic_light.h"
#include "support/controls.h"
#include "support/scripted_prompt.h"
#include "support/station_fixture.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarvo;
using testing::child;
using testing::StationFolder;

namespace {

// Drives the order-entry window and its dialogs through real widgets, with prompts answered by a
// script and sound silenced, and checks what the user sees and what reaches the store. Controls
// are found by object name, so renaming one in the window breaks tests here. A typical test fills
// a station folder, starts the screen on it, sends clicks or keys, then reads labels, the grid or
// the database back. Dialog tests build the dialog alone, show it without blocking and read its
// result once it closes.
struct Screen {
    // The prompt and the sound come before the window because it is built from references to them;
    // members are destroyed in reverse order, so both outlive it.
    testing::ScriptedPrompt prompt;
    device::SilentCue sound;
    ui::TarvoMain main{prompt, sound};

    // isEnabled also reports false when a parent panel is disabled, so this is the effective
    // state, not just the control's own flag.
    bool enabled(const QString& name) { return child(main, name)->isEnabled(); }
    QString text(const QString& name) { return child<QLabel>(main, name)->text(); }
    // Reads the widget's own hidden flag rather than isVisible, so it also works in tests that
    // never show the window.
    bool shown(const QString& name) { return !child(main, name)->isHidden(); }
    // Enabled and visible states of the controls the states table names.
    QString states() {
        // Builds fifteen digits, ten for enabled and then five for shown, in the order of the two
        // name lists below. The strings in screenStates depend on that order, so a control added
        // or moved here changes them all.
        QStringList s;
        for (const char* name :
             {"cmdGetOrder", "cmdFinalize", "cmdDisplay", "Command3", "Command16", "Command17",
              "Command18", "Command19", "Command2", "Command7"})
            s << QString::number(enabled(name));
        for (const char* name : {"DBGrid1", "Frame5", "Frame2(3)", "Frame3", "orderFrame"})
            s << QString::number(shown(name));
        return s.join("");
    }
};

// Order 123 of two open lines, each of one unit, for user 7, who is signed
// on: line 1 (item 1001) has the code 12345678905, line 2 (item 1002) the
// code 43210987655.
void twoLineOrder(StationFolder& folder) {
    {
        // This start exists only to bring the tables up to date, since the detail rows below fill
        // CaseCount. It runs in its own block so that the window is gone before the order is
        // written, and the screen a test opens later is the one that finds it.
        testing::ScriptedPrompt prompt;
        device::SilentCue sound;
        ui::TarvoMain first(prompt, sound);
        first.startUp(folder.path()); // the upkeep adds CaseCount
    }
    // The inserts into Options, Users and UPC name no columns, so they must give a value for each
    // column in table order. A column added to one of those tables breaks them.
    folder.exec("INSERT INTO Options VALUES (15, '7')");
    folder.exec("INSERT INTO Users VALUES (7, 'PAT LEE', 'PAT', 'x')");
    folder.exec("INSERT INTO Order_Header (Order_Number, Order_Date, FileCount, "
                "FileCountTotal, PickArea, User_Number01, Bundles01, Order_Location) "
                "VALUES (123, '2026-06-01', 1, 1, '7', 7, 0, '')");
    for (int line : {1, 2})
        folder.exec("INSERT INTO Order_Detail (Order_Number, Line_Number, Section, Location, "
                    "Sales_Category, Item_Number, Description, Quantity_Ordered, "
                    "Quantity_Shipped, Exception_Code, Confirmed, CaseCount) "
                    "VALUES (123, ?, 'A', 'A-0' || ?, 2, ?, 'ITEM', 1, 0, 0, 0, 1)",
                    {line, line, 1000 + line});
    // The code is a number without leading zeros, while the tests scan it as 0012345678905; the
    // scan has to match by value, not by text.
    folder.exec("INSERT INTO UPC VALUES (12345678905, 1001, 3, 123)"); // plain codes
    folder.exec("INSERT INTO UPC VALUES (43210987655, 1002, 3, 123)");
}

// Clicks a keypad button by its label. CLR, ESC and OK have object names of their own; another key
// is put into the indexed form, so "5" clicks keyp(5).
void press(ui::KeypadDialog& keypad, const QString& key) {
    // The mixed capitals are deliberate to keep: object names are matched with case, and
    // "Command2" would not find "command2".
    static const QHash<QString, QString> names = {
        {"CLR", "Command1"}, {"ESC", "command2"}, {"OK", "command3"}};
    const QString name = names.value(key, "keyp(" + key + ")");
    child<QPushButton>(keypad, name)->click();
}

} // namespace

// Qt Test runs each private slot as a test, initTestCase first, and calls a slot ending in _data
// to supply rows to the test of the same name. Tests that open the main screen declare the folder
// before the Screen, so the window is destroyed before the folder it works in.
class TestScreens : public QObject {
    Q_OBJECT
private slots:
    // A portrait display on which every screen keeps its design size.
    void initTestCase() { device::moduleResize().displayOverride = {449, 960}; }

    void mainScreenLayout() {
        StationFolder folder;
        Screen screen;
        screen.main.startUp(folder.path());
        QVERIFY(screen.main.windowTitle().startsWith("Tarvo Order Application   Version "));
        // The display set in initTestCase is exactly 449 wide and taller than 672, so the window
        // needs no shrinking and its design size can be compared directly.
        QCOMPARE(screen.main.size(), QSize(449, 672));
        // The title bar must not offer a close button.
        QVERIFY(!(screen.main.windowFlags() & Qt::WindowCloseButtonHint));
        // Checks only that the names exist, so a missing control is reported by name here.
        for (const QString name : {"cmdGetOrder",  "cmdFinalize",   "cmdDisplay",
                                   "Command3",     "Command7",      "Command2",
                                   "DBGrid1",      "Frame3",        "Frame5",
                                   "txtEnterItem", "Command13",     "Command1",
                                   "Label2",       "orderFrame",    "Command4",
                                   "Frame2(3)",    "List1",         "frmOrderHeaderDetail",
                                   "Command5",     "Command10",     "Image1",
                                   "Image2",       "itemDetail(7)", "orderLabel(8)",
                                   "Label1(7)"})
            QVERIFY2(screen.main.findChild<QWidget*>(name), qPrintable(name));
        QCOMPARE(child<QPushButton>(screen.main, "Command13")->text(), QStringLiteral("GO"));
        // Bold marks the sort in force; after start-up that is Command16.
        QVERIFY(child<QPushButton>(screen.main, "Command16")->font().bold());
        QVERIFY(!child<QPushButton>(screen.main, "Command17")->font().bold());
        const auto* model = child<QTableView>(screen.main, "DBGrid1")->model();
        // With the count fixed at 12, the headers checked below at 0 and 11 are the first and the
        // last column.
        QCOMPARE(model->columnCount(), 12);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("ORDER"));
        QCOMPARE(model->headerData(11, Qt::Horizontal).toString(), QStringLiteral("EXCEPTION"));
    }

    // The queue preview's lights draw their pictures when they first show:
    // the one shown holds its picture, the other none yet.
    void lightsDrawnWhenShown() {
        StationFolder folder;
        Screen screen;
        screen.main.startUp(folder.path());
        screen.main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen.main));
        auto* green = child<QLabel>(screen.main, "Image1");
        auto* red = child<QLabel>(screen.main, "Image2");
        // The window is already exposed here, so showing the window alone must not draw either
        // light.
        QVERIFY(green->pixmap().isNull() && red->pixmap().isNull());
        screen.main.showQueue({"WHS01:BATCH00000:100101:12"});
        screen.main.showPreview({"Order 100101", "", "", "", "", "", "", ""}, PreviewLight::Green,
                                true);
        QVERIFY(green->isVisible());
        // Compared as images because QPixmap has no equality of its own, while QImage compares
        // pixel by pixel.
        QCOMPARE(green->pixmap().toImage(),
                 ui::trafficLightPicture(ui::TrafficLight::Green).toImage());
        QVERIFY(red->pixmap().isNull());
        screen.main.showPreview({"Order 100101", "", "", "", "", "", "", ""}, PreviewLight::Red,
                                false);
        QCOMPARE(red->pixmap().toImage(), ui::trafficLightPicture(ui::TrafficLight::Red).toImage());
    }

    // The named states: Get Order, Finalize, Display, Options, the four sorts,
    // INFO and Manual Confirm enabled; grid, scan panel, queue panel, item
    // panel and information panel shown.
    void screenStates() {
        {
            StationFolder folder(false);
            Screen screen;
            screen.main.startUp(folder.path());
            // Read by position: Options, INFO and Manual Confirm are enabled, and of the panels
            // only the scan panel is shown.
            QCOMPARE(screen.states(), QStringLiteral("000100001101000"));
        }
        StationFolder folder;
        Screen screen;
        screen.main.startUp(folder.path());
        QCOMPARE(screen.states(), QStringLiteral("000100000100000")); // nobody signed on
        // Setting the user number changes no control by itself; disableDetails works the buttons
        // out again, and Get Order becomes the one difference from the string above.
        screen.main.state().userNumber = 7;
        screen.main.disableDetails();
        QCOMPARE(screen.states(), QStringLiteral("100100000100000"));
        screen.main.selectFrame(3);
        // Get Order is switched off separately, so the next string differs from the last in two
        // digits: the first falls to 0 and the queue panel's rises to 1.
        screen.main.setGetOrderEnabled(false);
        QCOMPARE(screen.states(), QStringLiteral("000100000100100"));
        // Hidden by hand, so the zero for the queue panel in the next string does not show that
        // enableDetails closes it.
        child(screen.main, "Frame2(3)")->hide();
        screen.main.enableDetails();
        QCOMPARE(screen.states(), QStringLiteral("011111111111000"));
        // With an order's controls on but nobody signed on, only Finalize drops out: 011 at the
        // start becomes 001.
        screen.main.state().userNumber = 0;
        screen.main.enableDetails();
        QCOMPARE(screen.states(), QStringLiteral("001111111111000"));
    }

    void infoShowsAndHidesThePanel() {
        StationFolder folder;
        Screen screen;
        screen.main.startUp(folder.path());
        screen.main.enableDetails();
        auto* info = child<QPushButton>(screen.main, "Command2");
        // INFO is a toggle. While its panel is open Manual Confirm is disabled, and the caption
        // stays INFO in both states.
        info->click();
        QVERIFY(screen.shown("orderFrame"));
        QVERIFY(!screen.enabled("Command7"));
        QCOMPARE(info->text(), QStringLiteral("INFO"));
        info->click();
        QVERIFY(!screen.shown("orderFrame"));
        QVERIFY(screen.enabled("Command7"));
        // Opened a third time so that the panel's own button, Command4, can be tested as the
        // second way to close it.
        info->click();
        child<QPushButton>(screen.main, "Command4")->click();
        QVERIFY(!screen.shown("orderFrame"));
        QVERIFY(screen.enabled("Command7"));

        // Top to bottom: order, route, stop, name, street, city, tax, counts,
        // pick area.
        QList<QPair<int, int>> byTop;
        // A label's index is not its place on the panel: orderLabel(5), the route, sits second
        // from the top. Each pair holds the top edge first, so sorting the pairs puts the indexes
        // in visual order.
        for (int i = 0; i < 9; ++i)
            byTop << qMakePair(child(screen.main, QStringLiteral("orderLabel(%1)").arg(i))->y(), i);
        std::sort(byTop.begin(), byTop.end());
        QList<int> order;
        for (const auto& [top, index] : byTop)
            order << index;
        QCOMPARE(order, QList<int>({0, 5, 6, 1, 2, 3, 7, 4, 8}));
    }

    void scanFocusSkipsOnce() {
        StationFolder folder;
        Screen screen;
        screen.main.startUp(folder.path());
        screen.main.enableDetails();
        screen.main.show();
        QVERIFY(QTest::qWaitForWindowActive(&screen.main));
        auto* entry = child(screen.main, "txtEnterItem");
        auto* other = child(screen.main, "Command3");
        // Focus starts on another control; otherwise a skipped call and a working one would look
        // the same.
        other->setFocus();
        // The flag holds off one call only: the first setScanFocus leaves focus alone and clears
        // it, and the second moves focus to the scan box.
        screen.main.station().fields.skipScanFocusOnce = true;
        screen.main.setScanFocus();
        QVERIFY(other->hasFocus());
        QVERIFY(!screen.main.station().fields.skipScanFocusOnce);
        screen.main.setScanFocus();
        QVERIFY(entry->hasFocus());
    }

    void escapeEmptiesTheScanBox() {
        StationFolder folder;
        Screen screen;
        screen.main.startUp(folder.path());
        screen.main.enableDetails();
        screen.main.show();
        // Keyboard focus is given only to widgets in an active window, so hasFocus below would
        // fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&screen.main));
        auto* entry = child<QLineEdit>(screen.main, "txtEnterItem");
        entry->setFocus();
        QTest::keyClicks(entry, "0123");
        QTest::keyClick(entry, Qt::Key_Escape);
        QCOMPARE(entry->text(), QString());
        QVERIFY(entry->hasFocus());
    }

    // A scanner types a code and Enter into the scan box: the line is
    // confirmed and leaves the list of unconfirmed lines.
    void scanConfirmsALine() {
        StationFolder folder;
        twoLineOrder(folder);
        Screen screen;
        screen.main.startUp(folder.path()); // resumes the order
        screen.main.show();
        QVERIFY(QTest::qWaitForWindowActive(&screen.main));
        auto* grid = child<QTableView>(screen.main, "DBGrid1");
        QCOMPARE(grid->model()->rowCount(), 2);
        auto* entry = child<QLineEdit>(screen.main, "txtEnterItem");
        // The test never sets focus itself; resuming the order must leave the scan box ready.
        QVERIFY(entry->hasFocus());
        QTest::keyClicks(entry, "0012345678905");
        QTest::keyClick(entry, Qt::Key_Return);
        // The count covers start-up as well as the scan, since the records are not cleared in
        // between. If it differs, the transcript is printed to show which prompts came.
        QVERIFY2(screen.prompt.records.size() == 2,
                 qPrintable(screen.prompt.transcript().join('\n')));
        // One of the two lines leaves the grid; the query below checks that the confirmation also
        // reached the store.
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(folder.scalar("SELECT Confirmed FROM Order_Detail WHERE Line_Number=1").toInt(),
                 1);
        QCOMPARE(entry->text(), QString());
        QVERIFY(entry->hasFocus());
    }

    // A refused scan keeps its code in the box as typed, selected: the
    // scanner's next code replaces it and is confirmed.
    void refusedScanIsReplacedByTheNext_data() {
        QTest::addColumn<QStringList>("scans");
        QTest::newRow("unknown code") << QStringList{"9999999999994"};
        QTest::newRow("not a number") << QStringList{"12AB34"};
        QTest::newRow("line confirmed already") << QStringList{"0012345678905", "0012345678905"};
    }
    void refusedScanIsReplacedByTheNext() {
        QFETCH(QStringList, scans);
        StationFolder folder;
        twoLineOrder(folder);
        Screen screen;
        screen.main.startUp(folder.path());
        screen.main.station().state.lineDisplayMode = 0; // confirmed lines stay listed
        // Changing the mode does not reload the list; this call applies it before the first scan.
        screen.main.station().refreshOrderData();
        screen.main.show();
        QVERIFY(QTest::qWaitForWindowActive(&screen.main));
        auto* entry = child<QLineEdit>(screen.main, "txtEnterItem");
        for (const QString& code : scans) {
            // Cleared before each scan, so the check after the loop sees only the last scan's
            // prompts and an earlier one cannot satisfy it.
            screen.prompt.records.clear();
            QTest::keyClicks(entry, code);
            QTest::keyClick(entry, Qt::Key_Return);
        }
        QVERIFY(!screen.prompt.records.isEmpty()); // the refusal was shown
        // The text must stay as typed, leading zeros included, not be rewritten as the number it
        // was read as.
        QCOMPARE(entry->text(), scans.last());
        QCOMPARE(entry->selectedText(), scans.last());
        QVERIFY(entry->hasFocus());
        // Typed without emptying the box, which works only because the old text is selected.
        // Without the selection, 9999999999994 would be followed by the new code in one long
        // string.
        QTest::keyClicks(entry, "0043210987655");
        QCOMPARE(entry->text(), QStringLiteral("0043210987655"));
        QTest::keyClick(entry, Qt::Key_Return);
        QCOMPARE(folder.scalar("SELECT Confirmed FROM Order_Detail WHERE Line_Number=2").toInt(),
                 1);
        QCOMPARE(entry->text(), QString());
    }

    // Once the order is completed and gone, nothing on the screen tells of
    // it: no title, tax line or information, no list, no scan box, no INFO.
    void finalizeLeavesNothingOfTheOrder() {
        StationFolder folder;
        twoLineOrder(folder);
        // Both lines are confirmed with the full quantity of 1 shipped, so no open line stands in
        // the way of finalizing.
        folder.exec("UPDATE Order_Detail SET Confirmed = 1, Quantity_Shipped = 1");
        QTemporaryDir hostDir;
        for (const char* sub : {"OUT", "PND", "RTN"})
            QVERIFY(QDir(hostDir.path()).mkpath(sub));
        // The order's claimed files, at the station and on the host.
        const QString claimed = "AAAAA.BBBB.CCCCCCCCCC.0001230101.DDDDDDDD.7_USER00007";
        // Folder and file name are joined as plain text, so each folder must end in a slash. The
        // temporary directory's path has none, which is why "/PND/" is written out here and a
        // slash is added to hostPath below.
        for (const QString& dir : {folder.path(), hostDir.path() + "/PND/"})
            for (const char* ext : {".PND", ".IDX"}) {
                // The file object ends with each pass of the loop, which flushes and closes the
                // file before the screen starts.
                QFile file(dir + claimed + ext);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("123~CUSTOMER~\r\n");
            }
        Screen screen;
        screen.main.startUp(folder.path()); // resumes the order
        // Put together from the version text rather than read from the window, which by now has an
        // order resumed.
        const QString startTitle = "Tarvo Order Application   " + screen.main.state().versionText;
        // The name and tax state are written after start-up, so they reach the screen only through
        // the refresh below.
        folder.exec("UPDATE Order_Header SET C_Name = 'CORNER MART', C_TaxState = 'IL'");
        screen.main.station().state.hostPath = hostDir.path() + "/";
        screen.main.station().refreshOrderData(); // the order on screen
        // Shows that the order did change the title and the tax line; without this, the later
        // checks for their reset could pass with nothing to reset.
        QVERIFY(screen.main.windowTitle() != startTitle);
        QVERIFY(screen.text("Label2").startsWith("TAX JURISDICTION IL"));
        screen.main.show();
        child<QPushButton>(screen.main, "Command2")->click(); // INFO open
        QVERIFY(screen.shown("orderFrame"));

        // The answer is queued before the click because click() runs the whole finalize before it
        // returns.
        screen.prompt.finalActions << "complete";
        child<QPushButton>(screen.main, "cmdFinalize")->click();
        QVERIFY2(screen.prompt.transcript().contains(
                     "Message|Order has been completed and returned to host"),
                 qPrintable(screen.prompt.transcript().join('\n')));
        // -1 stands for no order on the screen.
        QCOMPARE(screen.main.state().orderNumber, -1);
        QCOMPARE(screen.main.windowTitle(), startTitle);
        QCOMPARE(screen.text("Label2"), QStringLiteral("TAX JURISDICTION:"));
        for (int i = 0; i < 9; ++i)
            QCOMPARE(screen.text(QStringLiteral("orderLabel(%1)").arg(i)), QString());
        QCOMPARE(child<QLineEdit>(screen.main, "txtEnterItem")->text(), QString());
        // isVisible is used here, unlike in shown(), so a control also counts as gone when the
        // panel around it is hidden. This works because the window itself is on display.
        for (const char* gone : {"orderFrame", "Frame3", "Frame5", "DBGrid1"})
            QVERIFY2(!child(screen.main, gone)->isVisible(), gone);
        for (const char* off : {"Command2", "cmdFinalize", "cmdDisplay"})
            QVERIFY2(!screen.enabled(off), off);
        QVERIFY(child(screen.main, "Command1")->isHidden() ||
                !child(screen.main, "Command1")->isVisible()); // Reset with the scan panel
        QCOMPARE(screen.main.station().lines.rowCount(), 0);
    }

    void keypad_data() {
        QTest::addColumn<QStringList>("keys");
        // An entry tells "no entry" from "empty entry": KeypadEntry() is what escape gives,
        // KeypadEntry("") is OK pressed with nothing typed.
        QTest::addColumn<KeypadEntry>("result");
        // CLR drops the 1 and 2 but keeps the keypad open, so only the 5 is returned.
        QTest::newRow("clear") << QStringList{"1", "2", "CLR", "5", "OK"} << KeypadEntry("5");
        QTest::newRow("escape") << QStringList{"1", "ESC"} << KeypadEntry();
        QTest::newRow("empty") << QStringList{"OK"} << KeypadEntry("");
        // The entry is text, so 007 does not become 7.
        QTest::newRow("leading zeros") << QStringList{"0", "0", "7", "OK"} << KeypadEntry("007");
        // Ten digits are the limit: the final 1 is ignored, and neither replaces a digit nor
        // blocks OK.
        QTest::newRow("eleven digits")
            << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "1", "OK"}
            << KeypadEntry("1234567890");
    }
    void keypad() {
        QFETCH(QStringList, keys);
        QFETCH(KeypadEntry, result);
        ui::KeypadDialog keypad(nullptr);
        QCOMPARE(keypad.windowTitle(), QStringLiteral("Quick Keyboard"));
        // show() returns at once, so the test can press the keys itself; each row ends in OK or
        // ESC, which closes the keypad.
        keypad.show();
        for (const auto& key : keys)
            press(keypad, key);
        QCOMPARE(keypad.result(), result);
        QVERIFY(keypad.isHidden());
    }

    void keypadEscapeKey() {
        ui::KeypadDialog keypad(nullptr);
        keypad.show();
        press(keypad, "4");
        // The keyboard's Escape acts as the ESC button does: the 4 already typed is discarded and
        // there is no entry.
        QTest::keyClick(&keypad, Qt::Key_Escape);
        QVERIFY(!keypad.result());
    }

    void messageScreens() {
        ui::TarvoMsg plain(nullptr, "Hello", "Message");
        // The path label is hidden when no path is given; the second message below passes one and
        // must show it.
        QVERIFY(child(plain, "Label1")->isHidden());
        plain.show();
        QTest::keyClick(&plain, Qt::Key_Escape); // no close box, no cancel button
        QVERIFY(plain.isVisible());
        QTest::keyClick(&plain, Qt::Key_Return);
        QVERIFY(plain.isHidden());

        ui::TarvoMsg withPath(nullptr, "THERE ARE NO FILES TO PROCESS.", "GET ORDER",
                              "Data Path: /srv/host/");
        QVERIFY(!child(withPath, "Label1")->isHidden());

        ui::FrmMess question(nullptr, "OK to save settings ?", "Save Settings");
        question.show();
        child<QPushButton>(question, "Command2")->click();
        QCOMPARE(question.answer(), Answer::Cancel);
    }

    // The order on the screen: the grid shows the line list; a click or an
    // arrow key moves to a row, selects it and shows it; a sort turns bold.
    void orderOnScreen() {
        StationFolder folder;
        folder.addSampleOrder();
        Screen screen;
        screen.main.startUp(folder.path());
        // Loads the sample order's lines again, which leaves the first line current and its
        // details on the panel.
        screen.main.station().refreshOrderData();
        screen.main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen.main));
        auto* grid = child<QTableView>(screen.main, "DBGrid1");
        QCOMPARE(grid->model()->rowCount(), 4);
        QCOMPARE(grid->currentIndex().row(), 0);
        QCOMPARE(screen.text("itemDetail(0)"), QStringLiteral("ALMONDS"));
        QVERIFY(!screen.shown("itemDetail(5)"));
        QCOMPARE(screen.text("Label2"), QStringLiteral("TAX JURISDICTION IL| County:SANGAMON"));
        QCOMPARE(screen.text("orderLabel(8)"), QStringLiteral("Pick Area: A (1 of 2)"));
        QCOMPARE(screen.main.windowTitle(), QStringLiteral("C100 CORNER MART"));

        // Clicks are sent to the viewport, because that is the widget that receives mouse events
        // in a table view, and visualRect gives positions within it.
        auto clickRow = [grid](int row) {
            const QRect cell = grid->visualRect(grid->model()->index(row, 2));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        };
        // Row 0 is already current, so the click causes no change of current row and must select
        // the row all the same.
        clickRow(0); // the current line after the reload
        QVERIFY(grid->selectionModel()->isRowSelected(0));
        clickRow(2);
        QCOMPARE(screen.text("itemDetail(0)"), QStringLiteral("CHIPS & DIP"));
        QCOMPARE(screen.text("itemDetail(4)"), QStringLiteral("U"));
        QCOMPARE(child(screen.main, "itemDetail(3)")->palette().color(QPalette::Window),
                 QColor(255, 192, 192));
        QCOMPARE(child<QPushButton>(screen.main, "Command7")->text(), QStringLiteral("Override"));
        // A click on the grid hands focus back to the scan box, so the next scan is not typed into
        // the grid.
        QVERIFY(child(screen.main, "txtEnterItem")->hasFocus());
        // Sent straight to the grid, since the scan box holds the focus at this point.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(screen.text("itemDetail(0)"), QStringLiteral("MARLBORO RED"));
        QCOMPARE(child(screen.main, "itemDetail(3)")->palette().color(QPalette::Window),
                 QColor(255, 255, 0));
        // Selections add up: rows 0 and 2 from the clicks and row 3 from the arrow key, with row 1
        // never visited.
        QCOMPARE(grid->selectionModel()->selectedRows().size(), 3);
        QVERIFY(grid->selectionModel()->isRowSelected(3));

        child<QPushButton>(screen.main, "Command17")->click(); // "Desc"
        QVERIFY(child<QPushButton>(screen.main, "Command17")->font().bold());
        QVERIFY(!child<QPushButton>(screen.main, "Command16")->font().bold());
        // A sort starts over at the top with nothing selected, because the old row numbers now
        // mean other lines. ALMONDS comes first in both orders, so its text alone does not prove
        // the sort.
        QCOMPARE(grid->currentIndex().row(), 0);
        QVERIFY(grid->selectionModel()->selectedRows().isEmpty());
        QCOMPARE(screen.text("itemDetail(0)"), QStringLiteral("ALMONDS"));
    }

    void filterAndDisplayDialogs() {
        ui::SortPrompt sort(nullptr, "Section Sort / Filter", {"All Sections", "A"}, 1);
        QCOMPARE(sort.windowTitle(), QStringLiteral("Filter Selections"));
        QCOMPARE(child<QLabel>(sort, "Label1")->text(), QStringLiteral("Section Sort / Filter"));
        sort.show();
        // Return accepts the row preselected by the constructor's last argument, here 1.
        QTest::keyClick(&sort, Qt::Key_Return);
        QCOMPARE(sort.choice(), 1);

        // The text is split at the line break into two labels, and the space after "Category:" is
        // kept.
        ui::ResetPrompt reset(nullptr, "Section: A\r\nCategory: ",
                              {"All Items", "Confirmed Items", "Unconfirmed Items", "Exceptions"},
                              2);
        QCOMPARE(reset.windowTitle(), QStringLiteral("Reset Order"));
        QCOMPARE(child<QLabel>(reset, "Label2")->text(), QStringLiteral("Section: A"));
        QCOMPARE(child<QLabel>(reset, "Label3")->text(), QStringLiteral("Category: "));
        reset.show();
        // Moves off the preselected row 2, so the 0 returned must come from the list and not from
        // the starting value.
        child<QListWidget>(reset, "List1")->setCurrentRow(0);
        child<QPushButton>(reset, "Command1")->click();
        QCOMPARE(reset.choice(), 0);
    }

    void listPrompt() {
        ui::ListPrompt prompt(nullptr, ui::ListPrompt::Kind::Exception, "Tarvo Exception",
                              "Status:", {"Confirm Exception", "Continue Processing"}, 1);
        prompt.show();
        QTest::keyClick(&prompt, Qt::Key_Return);
        QCOMPARE(prompt.choice(), 1);

        // -1 preselects nothing; pressing the button without picking a row must report -1 and not
        // fall back to the first entry.
        ui::ListPrompt none(nullptr, ui::ListPrompt::Kind::Order, "Tarvo Application", "text",
                            {"Resume Order", "Return Order", "Clear Order"}, -1);
        none.show();
        child<QPushButton>(none, "Command1")->click();
        QCOMPARE(none.choice(), -1);
    }
};

// This macro creates the QApplication that widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestScreens)
#include "test_screens.moc"
