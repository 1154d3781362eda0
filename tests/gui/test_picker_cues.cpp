// What a picker reads at a glance on the real screens, offscreen, at the
// hand-held's, a small monitor's and a large monitor's size: how far the
// order is, the outcome of each scan, what keeps lines off the list, the
// message card's colour and what the keypad asks for.

#include "device/scaling.h"
#include "gui/dialogs/station_dialogs.h"
#include "gui/dialogs/widgets.h"
#include "gui/main/tarvo_main.h"
#include "picking/line_model.h"
#include "picking/order_view.h"
#include "store/order_lines.h"
#include "support/controls.h"
#include "support/scripted_prompt.h"
#include "support/station_fixture.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QtTest>

using namespace tarvo;
using testing::child;
using testing::StationFolder;

namespace {

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    PaintCounter(QWidget* widget, int* paints) : paints_(paints) {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++*paints_;
        return false;
    }

private:
    int* paints_;
};

// The scripted answers, with a look at the screen as the keypad opens.
struct PeekingPrompt : testing::ScriptedPrompt {
    std::function<void()> onKeypad;
    KeypadEntry keypad(const QString& caption) override {
        if (onKeypad)
            onKeypad();
        return ScriptedPrompt::keypad(caption);
    }
};

// The sample order on the main screen, scaled to a display of this size:
// six lines, two of them confirmed, and a code for the open line of item
// 2006 (one ordered).
struct OrderScreen {
    StationFolder folder;
    PeekingPrompt prompt;
    device::SilentCue sound;
    std::unique_ptr<ui::TarvoMain> main;

    // With more lines after the six, when asked: each in section C, its
    // item 7000 and its line number, one ordered (two for every third), a
    // case of one for code 70000000000 and its line number.
    explicit OrderScreen(QSizeF display, int moreLines = 0) {
        device::moduleResize() = {};
        device::moduleResize().displayOverride = display;
        folder.addSampleOrder();
        folder.exec("INSERT INTO UPC VALUES (20060000001, 2006, 3, 4711)");
        for (int line = 7; line < 7 + moreLines; ++line) {
            folder.exec("INSERT INTO Order_Detail (Line_Number, Section, Location, "
                        "Sales_Category, Item_Number, Description, Size, Pack, "
                        "Quantity_Ordered, Delivery_Code, Quantity_Shipped, Exception_Code, "
                        "Confirmed, Order_Number, Price_Class) VALUES (?, 'C', 'C-' || ?, 3, ?, "
                        "'LINE ' || ?, '1OZ', '12', ?, '', 0, 0, 0, 4711, '')",
                        {line, line, 7000 + line, line, line % 3 == 0 ? 2 : 1});
            folder.exec("INSERT INTO UPC VALUES (?, ?, 3, 4711)",
                        {70000000000LL + line, 7000 + line});
        }
        main = std::make_unique<ui::TarvoMain>(prompt, sound);
        main->startUp(folder.path());
        main->station().refreshOrderData();
        main->enableDetails();
        main->show();
    }

    QLabel* label(const QString& name) { return child<QLabel>(*main, name); }
    QWidget* scanPanel() { return child(*main, "Frame5"); }
    void scan(const QString& code) {
        child<QLineEdit>(*main, "txtEnterItem")->setText(code);
        child<QPushButton>(*main, "Command13")->click();
    }
    QString outcome() {
        QWidget* panel = scanPanel();
        if (!panel->autoFillBackground())
            return "none";
        const QColor colour = panel->palette().color(QPalette::Window);
        return colour.green() > colour.red() ? "green" : "red";
    }
    // Shown, whole on the screen, its text on one line inside it.
    bool readable(QLabel* label) {
        const QRect place(label->mapTo(main.get(), QPoint(0, 0)), label->size());
        return label->isVisibleTo(main.get()) && main->rect().contains(place) &&
               label->fontMetrics().horizontalAdvance(label->text()) <=
                   label->contentsRect().width();
    }
};

void addSizes() {
    QTest::addColumn<QSizeF>("display");
    QTest::newRow("480x800") << QSizeF(480, 800);
    QTest::newRow("800x600") << QSizeF(800, 600);
    QTest::newRow("1920x1080") << QSizeF(1920, 1080);
}

} // namespace

class TestPickerCues : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { device::moduleResize() = {}; }

    // Every scan updates how far the order is and shows its outcome on the
    // scan panel: green for a counted line, red for a refused entry, until
    // the moment is over. A manual confirm counts as well.
    void progressAndScanOutcome_data() { addSizes(); }
    void progressAndScanOutcome() {
        QFETCH(QSizeF, display);
        OrderScreen screen(display);
        QLabel* progress = screen.label("lblProgress");
        QCOMPARE(progress->text(), QStringLiteral("2 of 6 lines"));
        QCOMPARE(progress->accessibleName(), progress->text());
        QVERIFY(screen.readable(progress));
        QCOMPARE(screen.outcome(), QStringLiteral("none"));

        screen.scan("20060000001");
        QCOMPARE(progress->text(), QStringLiteral("3 of 6 lines"));
        QCOMPARE(progress->accessibleName(), progress->text());
        QCOMPARE(screen.outcome(), QStringLiteral("green"));
        QCOMPARE(screen.scanPanel()->accessibleDescription(), QStringLiteral("Scan confirmed"));

        screen.scan("12AB"); // not a number
        QCOMPARE(screen.outcome(), QStringLiteral("red"));
        QCOMPARE(screen.scanPanel()->accessibleDescription(), QStringLiteral("Scan refused"));
        screen.scan("20060000001"); // the line is done already
        QCOMPARE(screen.outcome(), QStringLiteral("red"));
        QCOMPARE(screen.prompt.records.last().tone, MessageTone::Refusal);
        QCOMPARE(progress->text(), QStringLiteral("3 of 6 lines"));

        screen.main->station().listRowChanged(0);
        child<QPushButton>(*screen.main, "Command7")->click(); // "Override", confirmed
        QCOMPARE(progress->text(), QStringLiteral("4 of 6 lines"));
        QVERIFY(screen.readable(progress));
        // The count kept through the writes is the order's own.
        Station& station = screen.main->station();
        const auto db = station.database();
        QVERIFY(db);
        const auto counted = store::lineProgress(**db, station.state.orderNumber);
        QVERIFY(counted);
        QCOMPARE(progress->text(), picking::progressText(*counted));

        // The colour goes after a moment; the wait is bounded only to end a
        // hang.
        QTRY_COMPARE_WITH_TIMEOUT(screen.outcome(), QStringLiteral("none"), 60000);
        QVERIFY(screen.scanPanel()->accessibleDescription().isEmpty());
    }

    // What a scan draws again, part by part, is what the screen shows
    // when drawn whole: the lines it leaves, the line it stands on, the
    // lit headings, the scroll bar of a long list, the scan panel.
    void drawnInPartsAsWhole_data() { addSizes(); }
    void drawnInPartsAsWhole() {
        QFETCH(QSizeF, display);
        OrderScreen screen(display, 10);
        QVERIFY(QTest::qWaitForWindowExposed(screen.main.get()));
        screen.prompt.records.clear();
        // A line down the list confirmed, one left open with one of two counted,
        // one confirmed, a code refused, the open line confirmed.
        for (const qint64 line : {16, 12, 7, 1, 12}) {
            if (line == 12)
                screen.prompt.keypadAnswers << "1";
            screen.scan(QString::number(line == 1 ? 99 : 70000000000LL + line));
            for (int round = 0; round < 3; ++round)
                QCoreApplication::processEvents();
            QVERIFY2(screen.prompt.records.size() == (line == 12 || line == 1 ? 1 : 0),
                     qPrintable(screen.prompt.transcript().join(u'\n')));
            screen.prompt.records.clear();
            const QImage shown = screen.main->screen()
                                     ->grabWindow(screen.main->winId())
                                     .toImage()
                                     .convertToFormat(QImage::Format_RGB32);
            const QImage whole =
                screen.main->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(shown, whole);
        }
    }

    // A display mode or filter other than the start-up view is named in a
    // strip under the list, which makes room for it.
    void filterShown_data() { addSizes(); }
    void filterShown() {
        QFETCH(QSizeF, display);
        OrderScreen screen(display);
        QLabel* strip = screen.label("lblLineFilter");
        auto* grid = child<QTableView>(*screen.main, "DBGrid1");
        const int foot = grid->geometry().bottom();
        QVERIFY(strip->isHidden());

        screen.prompt.choiceAnswers << 2; // "A" of "All Sections", "No Section", "A", "B"
        child<QPushButton>(*screen.main, "Command16")->click(); // "Sec"
        QCOMPARE(strip->text(), QStringLiteral("Section: A"));
        QCOMPARE(strip->accessibleName(), strip->text());
        QVERIFY(screen.readable(strip));
        QVERIFY(grid->geometry().bottom() < strip->y());

        screen.prompt.choiceAnswers << 0; // "All Items"
        child<QPushButton>(*screen.main, "cmdDisplay")->click();
        QCOMPARE(strip->text(), QStringLiteral("Showing: All Items | Section: A"));
        QVERIFY(screen.readable(strip));

        screen.prompt.choiceAnswers << 0 << 2; // "All Sections", "Unconfirmed Items"
        child<QPushButton>(*screen.main, "Command16")->click();
        child<QPushButton>(*screen.main, "cmdDisplay")->click();
        QVERIFY(strip->isHidden());
        QCOMPARE(grid->geometry().bottom(), foot);
    }

    // A message that reports a refusal or failure stands on a red card, any
    // other on the yellow one.
    void messageCard_data() {
        QTest::addColumn<MessageTone>("tone");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("notice") << MessageTone::Notice << ui::paleYellow;
        QTest::newRow("refusal") << MessageTone::Refusal << QColor(255, 96, 96);
    }
    void messageCard() {
        QFETCH(MessageTone, tone);
        QFETCH(QColor, colour);
        ui::TarvoMsg message(nullptr, "Item was not found in this order", "Message", {}, tone);
        QCOMPARE(child(message, "messageCard")->palette().color(QPalette::Window), colour);
    }

    // The keypad names what it asks for, and a keyboard's keys do what its
    // buttons do.
    void keypadKeys_data() {
        QTest::addColumn<QString>("typed"); // "<" Backspace, "!" Enter, "^" Esc
        QTest::addColumn<KeypadEntry>("result");
        QTest::newRow("digits and Enter") << "12!" << KeypadEntry("12");
        QTest::newRow("Backspace") << "12<5!" << KeypadEntry("15");
        QTest::newRow("Backspace on nothing") << "<<7!" << KeypadEntry("7");
        QTest::newRow("letters do nothing") << "a1b!" << KeypadEntry("1");
        QTest::newRow("Enter alone") << "!" << KeypadEntry("");
        QTest::newRow("Esc") << "4^" << KeypadEntry();
        QTest::newRow("eleven digits") << "12345678901!" << KeypadEntry("1234567890");
    }
    void keypadKeys() {
        QFETCH(QString, typed);
        QFETCH(KeypadEntry, result);
        ui::KeypadDialog keypad(nullptr, "Quantity (Ordered: 12)");
        auto* caption = child<QLabel>(keypad, "lblCaption");
        QCOMPARE(caption->text(), QStringLiteral("Quantity (Ordered: 12)"));
        QCOMPARE(caption->accessibleName(), caption->text());
        keypad.show();
        QVERIFY(QTest::qWaitForWindowExposed(&keypad));
        for (const QChar key : typed) {
            if (key == u'<')
                QTest::keyClick(&keypad, Qt::Key_Backspace);
            else if (key == u'!')
                QTest::keyClick(&keypad, Qt::Key_Return);
            else if (key == u'^')
                QTest::keyClick(&keypad, Qt::Key_Escape);
            else
                QTest::keyClick(&keypad, key.toLatin1());
        }
        QCOMPARE(keypad.result(), result);
        QVERIFY(keypad.isHidden());
    }

    // A scan that counts its line shows the list's first row again, most
    // often the line shown before: the detail panel is then not drawn
    // again, nor the grid for a line below what it shows. A prompt of a
    // scan opens over the detail of the scanned line, the grid on that line.
    void detailOfAScan() {
        OrderScreen screen(QSizeF(800, 600), 30);
        QVERIFY(QTest::qWaitForWindowExposed(screen.main.get()));
        QLabel* description = screen.label("itemDetail(0)");
        auto* grid = child<QTableView>(*screen.main, "DBGrid1");
        const QString first = description->text();
        QVERIFY(!first.isEmpty());
        QTest::qWait(50);
        int paints = 0;
        int gridPaints = 0;
        PaintCounter counter(description, &paints);
        PaintCounter gridCounter(grid->viewport(), &gridPaints);
        QVERIFY(grid->rowAt(grid->viewport()->height() - 1) < grid->model()->rowCount() - 2);
        screen.scan("70000000035"); // line 35, one ordered, near the end: confirmed
        QCOMPARE(screen.outcome(), QStringLiteral("green"));
        QCoreApplication::processEvents();
        QCOMPARE(description->text(), first);
        QCOMPARE(paints, 0);
        QCOMPARE(gridPaints, 0);
        QCOMPARE(grid->currentIndex().row(), 0);
        QVERIFY(!grid->selectionModel()->hasSelection());

        QString underKeypad;
        int gridLineUnderKeypad = 0;
        screen.prompt.onKeypad = [&] {
            QDialog window(screen.main.get()); // as the real keypad opens
            underKeypad = description->text();
            gridLineUnderKeypad =
                grid->currentIndex().siblingAtColumn(picking::LineModel::Line).data().toInt();
        };
        screen.scan("7021"); // line 21, two ordered, by its item: the keypad
        QCOMPARE(screen.prompt.records.last().kind, QStringLiteral("keypad"));
        QCOMPARE(underKeypad, QStringLiteral("LINE 21"));
        QCOMPARE(gridLineUnderKeypad, 21);
        QCOMPARE(description->text(), QStringLiteral("LINE 21"));
        QVERIFY(grid->selectionModel()->isRowSelected(grid->currentIndex().row()));
    }
};

QTEST_MAIN(TestPickerCues)
#include "test_picker_cues.moc"
