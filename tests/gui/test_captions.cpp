// Every caption, label and list entry of the real screens fits its control,
// at the design size (DESKTOP mode), on a 480x800 hand-held and on a
// 1920x1080 monitor: a picker never sees a cut word. Font metrics are
// measured against each control's room, offscreen. The grid's headings and
// cells fit their columns, and the quantity box does not overlap its
// neighbour.

#include "device/scaling.h"
#include "gui/dialogs/final_prompt.h"
#include "gui/dialogs/line_dialogs.h"
#include "gui/dialogs/station_dialogs.h"
#include "gui/main/tarvo_main.h"
#include "gui/options/options_prompt.h"
#include "gui/platform/fitted_font.h"
#include "support/controls.h"
#include "support/scripted_prompt.h"
#include "support/station_fixture.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTableView>
#include <QtTest>

using namespace tarvo;
using testing::StationFolder;

namespace {

// CR LF and a lone LF give the same lines, as each CR is dropped before the split. An empty text
// gives one empty line.
QStringList linesOf(const QString& text) {
    return QString(text).remove(u'\r').split(u'\n');
}

// The lines of a text stand one above the other, so the widest of them decides, not their sum.
int textWidth(const QFont& font, const QString& text) {
    int widest = 0;
    const QFontMetrics metrics(font);
    for (const QString& line : linesOf(text))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

QString cutText(const QString& screen, const QWidget* control, const QString& text, int needs,
                int has) {
    // The lines are joined with "|" so that each report stays on one line. Both numbers are widths
    // unless the caller adds "(height)".
    return QStringLiteral("%1 %2 \"%3\": needs %4 px, has %5")
        .arg(screen, control->objectName(), linesOf(text).join(u'|'))
        .arg(needs)
        .arg(has);
}

// A control counts unless it was hidden itself: the panels of a screen
// that are not open are checked as well.
template <typename T> QList<T*> controls(QWidget& screen) {
    QList<T*> found;
    // The search goes through all levels of children. isVisible() would not do as the test below,
    // since it is also false for a child of a closed panel.
    for (T* control : screen.findChildren<T*>())
        if (!control->isHidden())
            found << control;
    return found;
}

void checkButtons(QWidget& screen, const QString& name, QStringList& cut) {
    for (QAbstractButton* button : controls<QAbstractButton>(screen)) {
        if (button->text().isEmpty())
            continue;
        QStyleOptionButton option;
        // The style works out the contents rectangle from this option, so the room is what remains
        // inside the button's frame and margins, not its full width.
        option.initFrom(button);
        option.text = button->text();
        const QRect room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // Only the width is checked here; a caption on two lines needs the width of its wider
        // line.
        const int needs = textWidth(button->font(), button->text());
        if (needs > room.width())
            cut << cutText(name, button, button->text(), needs, room.width());
    }
}

void checkLabels(QWidget& screen, const QString& name, QStringList& cut) {
    for (QLabel* label : controls<QLabel>(screen)) {
        if (label->text().isEmpty() || !label->pixmap().isNull())
            continue;
        // QLabel keeps its margin inside the contents rectangle, so it comes off each side once
        // more.
        const int margin = label->margin();
        const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        if (label->wordWrap()) {
            // A wrapped label breaks its lines to its own width, so it is judged by the height
            // those lines take.
            const int needs = label->heightForWidth(label->width());
            if (needs > label->height())
                cut << cutText(name, label, label->text(), needs, label->height()) + " (height)";
            continue;
        }
        const int needs = textWidth(label->font(), label->text());
        if (needs > room.width())
            cut << cutText(name, label, label->text(), needs, room.width());
        // Without word wrap only the line ends in the text make new lines: three lines in a font
        // 14 pixels high need 42 pixels.
        const int lines = int(linesOf(label->text()).size());
        const int tall = QFontMetrics(label->font()).height() * lines;
        if (tall > room.height())
            cut << cutText(name, label, label->text(), tall, room.height()) + " (height)";
    }
}

void checkLists(QWidget& screen, const QString& name, QStringList& cut) {
    for (QListWidget* list : controls<QListWidget>(screen)) {
        // The scroll bar's width is taken off whether or not one shows, along with both frame
        // sides and 4 pixels more: a list 200 wide with a frame of 1 and a bar of 16 has 200 - 2 -
        // 16 - 4 = 178.
        const int room = list->width() - 2 * list->frameWidth() -
                         list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 4;
        for (int row = 0; row < list->count(); ++row) {
            const QString text = list->item(row)->text();
            const int needs = textWidth(list->font(), text);
            if (needs > room)
                cut << cutText(name, list, text, needs, room);
        }
    }
}

void checkGrids(QWidget& screen, const QString& name, QStringList& cut) {
    for (QTableView* grid : controls<QTableView>(screen)) {
        QHeaderView* heading = grid->horizontalHeader();
        // The style's header margin applies on the left and on the right of a heading, hence
        // twice.
        const int margin = 2 * heading->style()->pixelMetric(QStyle::PM_HeaderMargin);
        for (int column = 0; column < heading->count(); ++column) {
            const QString text = grid->model()->headerData(column, Qt::Horizontal).toString();
            const int needs = textWidth(heading->font(), text) + margin;
            if (needs > heading->sectionSize(column))
                cut << cutText(name, grid, text, needs, heading->sectionSize(column));
            // The cells, in one line each.
            const int cellMargin =
                2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
            // Rows come from the model, not from the part scrolled into view, so cells below the
            // visible area are measured too. An empty grid has only its headings checked.
            for (int row = 0; row < grid->model()->rowCount(); ++row) {
                const QString cell = grid->model()->index(row, column).data().toString();
                // cellMargin follows the room Qt's item delegate leaves beside a text, the focus
                // frame margin and one pixel on each side: a frame margin of 2 makes 2 * (2 + 1) =
                // 6 pixels.
                const int cellNeeds = textWidth(grid->font(), cell) + cellMargin;
                if (cellNeeds > heading->sectionSize(column))
                    cut << cutText(name, grid, cell, cellNeeds, heading->sectionSize(column));
            }
        }
    }
}

// The texts of a shown screen that do not fit their controls.
QStringList cutTexts(QWidget& screen, const QString& name) {
    // All four checks add to one list and none stops at its first find, so a single run names
    // every text that is cut.
    QStringList cut;
    checkButtons(screen, name, cut);
    checkLabels(screen, name, cut);
    checkLists(screen, name, cut);
    checkGrids(screen, name, cut);
    return cut;
}

// The measuring waits for show(), as Qt may hold back a hidden widget's layout and resize events
// until then. Unlike exec(), show() does not wait for an answer, so nobody has to close the
// dialog.
QStringList cutTextsShown(QWidget& screen, const QString& name) {
    screen.show();
    QStringList cut = cutTexts(screen, name);
    screen.hide();
    return cut;
}

// The finalize screen's texts as an order of many lines shows them.
struct FinalizeTexts : FinalizeScreen {
    // linesOf() makes eight lines of this text, the two blank ones included, so a label without
    // word wrap needs the height of eight lines to show it.
    QString statusText() const override {
        return "Status: Order Complete\r\n\r\nTotal Lines = 128\r\nConfirmed Lines = 127\r\n"
               "Exceptions = 12\r\n\r\nCARTONS (Shipped) = 1250\r\nOTHER (Shipped) = 9999.5";
    }
    QString bundleText() const override { return "Bundles= 12\r\nOrder Location= 40"; }
    QString bundleValue() const override { return "12"; }
    QString locationValue() const override { return "40"; }
    // The prompt is only shown and measured, so its actions have nothing to do.
    void enterTotalBundles() override {}
    void enterOrderLocation() override {}
    void storeBundlesAndLocation() override {}
};

// The displays the screens are checked on, in DESKTOP mode or not.
void displays() {
    // QFETCH finds these columns by name and type, so a change here has to be made in each test
    // that fetches them.
    QTest::addColumn<QSizeF>("display");
    QTest::addColumn<bool>("desktop");
    QTest::newRow("DESKTOP mode") << QSizeF(1920, 1080) << true;
    QTest::newRow("480x800") << QSizeF(480, 800) << false;
    QTest::newRow("1920x1080") << QSizeF(1920, 1080) << false;
    QTest::newRow("800x600") << QSizeF(800, 600) << false;
    QTest::newRow("800x600 DESKTOP mode") << QSizeF(800, 600) << true;
}

// The real main screen started on a display and shown.
struct ShownMain {
    // Members are destroyed in reverse order: main goes first, while the prompt and sound it was
    // built with and the folder it was started on still exist. Keep main last.
    StationFolder folder;
    testing::ScriptedPrompt prompt;
    device::SilentCue sound;
    std::unique_ptr<ui::TarvoMain> main;

    ShownMain(QSizeF display, bool desktop) {
        // These settings are reached through a function and outlive this object, so they are
        // cleared first: nothing an earlier row set may reach this one.
        device::moduleResize() = {};
        device::moduleResize().displayOverride = display;
        if (desktop) {
            // The marker stays empty, and it has to be in the folder before startUp() is given
            // that folder.
            QFile marker(folder.path() + "desktopMode.dat");
            // QVERIFY would by default only return from the constructor, and the test would go on
            // with no main window; qFatal ends the run instead.
            if (!marker.open(QIODevice::WriteOnly))
                qFatal("cannot write the DESKTOP marker");
        }
        main = std::make_unique<ui::TarvoMain>(prompt, sound);
        main->startUp(folder.path());
        main->show();
    }
};

} // namespace

// Each test runs once per row of displays() and builds its own ShownMain, so no row sees the
// folder or window of another. The first two collect what is cut over several screens and judge it
// at the end; the last compares the fitted texts with a second fitting.
class TestCaptions : public QObject {
    Q_OBJECT
private slots:
    void everyScreen_data() { displays(); }
    void everyScreen() {
        QFETCH(QSizeF, display);
        QFETCH(bool, desktop);
        ShownMain shown(display, desktop);
        ui::TarvoMain& main = *shown.main;
        StationFolder& folder = shown.folder;
        QStringList cut = cutTexts(main, "main screen without an order");

        main.showQueue({"WHS01:BATCH00000:100101:12", "WHS01:BATCH00001:100102:1"});
        main.showPreview({"Order 100101 12/15/2026 12 (1 of 3)", "SMITH & SONS WHOLESALE GROCERY",
                          "1400 RIVER ROAD NORTH", "MECHANICSBURG PA 17055", "Route: 12 NORTHEAST",
                          "Stop Number: 14", "TAX JURISDICTION: PA| County:CUMBERLAND", ""},
                         PreviewLight::Green, true);
        cut += cutTexts(main, "queue");
        // Both panels are closed again before the order is opened, so the next check sees the main
        // screen without them.
        main.hideQueue();
        main.hidePreview();

        // The order is added through the folder and not through the window, so the station has to
        // read its data again before the details are enabled.
        folder.addSampleOrder();
        main.station().refreshOrderData();
        main.enableDetails();
        cut += cutTexts(main, "main screen with an order");
        // The quantity box stands clear of the section box beside it.
        QVERIFY(testing::child(main, "quantityBox")->geometry().right() <
                testing::child(main, "sectionBox")->geometry().left());
        // click() runs the button's handler before it returns, so the panel can be measured on the
        // next line.
        testing::child<QPushButton>(main, "Command2")->click(); // INFO
        cut += cutTexts(main, "order information");

        // This and the dialogs below are locals made after the main window they are given, so they
        // are gone before it. A parent destroyed first would try to delete a child that lives on
        // the stack.
        ui::TarvoMsg message(&main, "Order has been completed and returned to host", "Message",
                             "Data Path: /srv/host/");
        cut += cutTextsShown(message, "message");
        ui::FrmMess question(&main, "OK to retrieve data from host ?", "Host");
        cut += cutTextsShown(question, "question");
        ui::KeypadDialog keypad(&main, "Quantity (Ordered: 12345.5)");
        cut += cutTextsShown(keypad, "keypad");
        ui::ListPrompt exception(
            &main, ui::ListPrompt::Kind::Exception, "Tarvo Exception",
            "* Units Ordered (U)*\r\nQty Ordered: 24 U\r\n\r\nPACK/UNIT UPC\r\n"
            "WAS NOT SCANNED",
            {"Confirm Exception", "Continue Processing"}, 1);
        cut += cutTextsShown(exception, "exception prompt");
        ui::ListPrompt order(&main, ui::ListPrompt::Kind::Order, "Tarvo Application",
                             "An existing order was found that has not been finalized.  Please "
                             "select an action.",
                             {"Resume Order", "Return Order", "Clear Order"}, 0);
        cut += cutTextsShown(order, "order prompt");
        ui::SortPrompt sort(&main, "Section Sort / Filter", {"All Sections", "No Section", "A"}, 0);
        cut += cutTextsShown(sort, "filter");
        ui::ResetPrompt reset(&main, "Section: A\r\nCategory: 03 CANDY",
                              {"All Items", "Confirmed Items", "Unconfirmed Items", "Exceptions"},
                              2);
        cut += cutTextsShown(reset, "display");
        // Declared before the prompt that is given it, so that it outlives that prompt.
        FinalizeTexts texts;
        ui::FinalPrompt finalize(&main, texts);
        cut += cutTextsShown(finalize, "finalize");
        options::OptionsPrompt options(main.station(), &main);
        cut += cutTextsShown(options, "options");
        // The collected reports are the failure message, one to a line.
        QVERIFY2(cut.isEmpty(), qPrintable("\n" + cut.join(u'\n')));
    }
    // A caption that does not fit goes onto two lines before it shrinks, and
    // shrinks no further than the smallest captions around it, the sort
    // buttons' and the grid's: "Manual Confirm" stays as large as "Sec" and
    // "INFO" beside it, and a long customer name as large as the grid.
    void fittedCaptionsKeepTheFloor_data() { displays(); }
    void fittedCaptionsKeepTheFloor() {
        QFETCH(QSizeF, display);
        QFETCH(bool, desktop);
        ShownMain shown(display, desktop);
        ui::TarvoMain& main = *shown.main;
        StationFolder& folder = shown.folder;
        auto* manual = testing::child<QPushButton>(main, "Command7");
        // The button's text may hold a line break while its accessible name holds the plain
        // caption. simplified() turns the break into a blank, so "Manual" above "Confirm" still
        // compares equal.
        QCOMPARE(manual->accessibleName(), QStringLiteral("Manual Confirm"));
        QCOMPARE(manual->text().simplified(), QStringLiteral("Manual Confirm"));
        // The slack of 0.01 point keeps a rounding difference between two equal sizes from failing
        // the test.
        for (const char* neighbour : {"Command16", "Command2"})
            QVERIFY2(manual->font().pointSizeF() >=
                         testing::child(main, neighbour)->font().pointSizeF() - 0.01,
                     neighbour);
        QStringList cut = cutTexts(main, "main screen");

        folder.addSampleOrder();
        main.station().refreshOrderData();
        main.enableDetails();
        const QString longName = "SMITH & SONS WHOLESALE GROCERY AND CONVENIENCE SUPPLY";
        // The long texts are set before any font size is read below, so the sizes compared are
        // those chosen for them.
        main.showOrderInfo(
            {"Order 4711", longName, "1400 RIVER ROAD NORTH", "", "", "", "", "", ""},
            "TAX JURISDICTION PA| County:CUMBERLAND| City:CAMP HILL");
        // Opening the order may change this caption, and the accessible name has to change with
        // it.
        QCOMPARE(manual->accessibleName(), manual->text().simplified()); // "Override"
        // The floor is read from the grid on the current display and not fixed as a number, as
        // font sizes differ from row to row.
        const double smallest =
            testing::child<QTableView>(main, "DBGrid1")->font().pointSizeF() - 0.01;
        for (const char* fitted : {"orderLabel(1)", "Label2", "Command7"})
            QVERIFY2(testing::child(main, fitted)->font().pointSizeF() >= smallest, fitted);
        // Smaller, or on two lines, but whole.
        testing::child<QPushButton>(main, "Command2")->click(); // INFO
        // A cut text could meet the size floor as well, so this check completes it: large enough
        // and also whole.
        cut += cutTexts(main, "order information");
        QVERIFY2(cut.isEmpty(), qPrintable("\n" + cut.join(u'\n')));
    }

    // The main screen fits its texts once it has its size: what it shows
    // after the start-up is what fitting each control again gives. Another
    // window's controls are fitted at once meanwhile.
    void textsFittedOnceSized_data() { displays(); }
    void textsFittedOnceSized() {
        QFETCH(QSizeF, display);
        QFETCH(bool, desktop);
        ShownMain shown(display, desktop);
        // The list is taken once, so both snapshots go through the same controls in the same order
        // and can be compared entry by entry.
        const QList<QWidget*> controls = shown.main->findChildren<QWidget*>();
        auto fitted = [&] {
            QStringList texts;
            for (QWidget* control : controls) {
                if (!ui::keepsTextsWhole(control))
                    continue;
                auto* button = qobject_cast<QAbstractButton*>(control);
                auto* label = qobject_cast<QLabel*>(control);
                // An entry holds what fitting may change: the point size, the line breaks in a
                // button's text and the word wrap of a label.
                texts << control->objectName() + u' ' +
                             QString::number(control->font().pointSizeF()) + u' ' +
                             (button  ? button->text()
                              : label ? QString::number(label->wordWrap())
                                      : QString());
            }
            return texts;
        };
        const QStringList atStart = fitted();
        // Guards the comparison below: with no fitted controls, two empty lists would be equal and
        // prove nothing.
        QVERIFY(atStart.size() > 10);
        // Each control is fitted to the size it has now. One that was fitted at start-up to some
        // earlier size would come out different here.
        for (QWidget* control : controls)
            if (ui::keepsTextsWhole(control))
                ui::fitTexts(control);
        QCOMPARE(fitted(), atStart);

        // A separate window without a parent, so its label is not among the main window's
        // controls.
        QWidget other;
        auto* label = new QLabel(QStringLiteral("A TEXT TOO LONG FOR ITS LABEL"), &other);
        label->setGeometry(0, 0, 80, 16);
        QFont font = label->font();
        font.setPointSizeF(13.5);
        label->setFont(font);
        // A named object, as a temporary would be gone before the next statement. It is set up for
        // the main window alone, so the label of the other window must still be fitted within the
        // call below.
        ui::DeferredFits waiting(shown.main.get());
        ui::keepTextsWhole(label, 6);
        // Any size below the 13.5 set above passes: this shows that a fit took place, not which
        // size it chose.
        QVERIFY(label->font().pointSizeF() < 13.5);
    }
};

// Supplies main() with the QApplication that widgets need. The .moc include after it is required
// because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestCaptions)
#include "test_captions.moc"
