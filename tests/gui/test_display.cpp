// The screens on the display: the wave sound device in its module, scaling the screens to
// the display, and switching DESKTOP mode.

#include "device/scaling.h"
#include "device/wave.h"
#include "gui/dialogs/qt_prompt.h"
#include "gui/dialogs/station_dialogs.h"
#include "gui/main/tarvo_main.h"
#include "gui/platform/host_wait_screen.h"
#include "gui/platform/module_sound.h"
#include "gui/platform/screen_scaling.h"
#include "host/host_wait.h"
#include "support/scripted_station.h"
#include "support/station_fixture.h"

#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include <cerrno>
#include <optional>

using namespace tarvo;
using testing::StationFolder;

namespace {

// A bare screen of the given name and design size.
std::unique_ptr<QWidget> form(const QString& name, QSize size) {
    auto widget = std::make_unique<QWidget>();
    widget->setObjectName(name);
    widget->resize(size);
    return widget;
}

QFont points(double size) {
    QFont font;
    font.setPointSizeF(size);
    return font;
}

// The main screen scaled at start-up on the given display.
std::unique_ptr<QWidget> scaledMain(QSizeF display, const QString& appPath = {},
                                    QSize design = {449, 672}) {
    // Path and display go in before scaleForm(), which reads them to settle the mode and the
    // ratios. They stay in the shared module state after the return, so later scaleForm(...,
    // false) calls in the same test scale by this main screen.
    auto& module = device::moduleResize();
    module.appPath = appPath;
    module.displayOverride = display;
    auto main = form("TarvoMain", design);
    ui::scaleForm(main.get(), true);
    return main;
}

// Opening with WriteOnly empties a file that already exists. The QFile closes as the helper
// returns, so the bytes are on disk for the caller. A failed QVERIFY here records the failure but
// leaves only this helper; the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes = {}) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Calls back on a widget's first paint, before the widget paints.
class PaintWatch : public QObject {
public:
    // The filter sees the widget's events before the widget does. Declare the watch after the
    // widget and after whatever its callback captures, so that it is destroyed first.
    PaintWatch(QWidget& widget, std::function<void()> painted) : painted_(std::move(painted)) {
        widget.installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The exchange empties painted_ before the callback runs, so a paint event raised from
        // inside the callback, or any later one, finds nothing to call.
        if (event->type() == QEvent::Paint && painted_)
            std::exchange(painted_, nullptr)();
        // The base class returns false, which lets the paint event go on to the widget.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> painted_;
};

// The displays the real screens are checked on: in either mode from the
// start, and with DESKTOP mode switched on while running.
void displays() {
    // Gives nine rows, three for each display. The desktop column is the mode the test must end up
    // in, and switchedWhileRunning tells how it gets there, so a switched row has both set.
    QTest::addColumn<QSize>("display");
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<bool>("switchedWhileRunning");
    for (const QSize display : {QSize(480, 800), QSize(800, 600), QSize(1920, 1080)}) {
        const QString size = QStringLiteral("%1x%2").arg(display.width()).arg(display.height());
        QTest::newRow(qPrintable(size)) << display << false << false;
        QTest::newRow(qPrintable(size + " DESKTOP")) << display << true << false;
        QTest::newRow(qPrintable(size + " DESKTOP switched on")) << display << true << true;
    }
}

// The real main screen started on a display, in DESKTOP mode from the start
// or switched to it after.
struct StartedMain {
    // The main screen is built with references to prompt and sound. Members are destroyed in
    // reverse order, so main has to stay below them to go first.
    StationFolder folder;
    testing::ScriptedPrompt prompt;
    device::SilentCue sound;
    std::unique_ptr<ui::TarvoMain> main;

    StartedMain(QSize display, bool desktop, bool switchedWhileRunning) {
        // The display and the marker file have to be in place before startUp(), where the screen
        // is scaled and the mode is read.
        device::moduleResize().displayOverride = display;
        // The file being there is what turns DESKTOP mode on; it is left empty. folder.path() ends
        // in a slash, so the name is simply appended.
        if (desktop && !switchedWhileRunning)
            writeFile(folder.path() + "desktopMode.dat");
        main = std::make_unique<ui::TarvoMain>(prompt, sound);
        main->startUp(folder.path());
        if (switchedWhileRunning) {
            // A second, scripted station does the switch. It is given the same folder, so its
            // marker file lands where this main screen's start-up would look, and the resize
            // reaches the main screen through the shared scaling state. The Ok is queued first
            // because the switch asks before it acts.
            testing::ScriptedStation run;
            run.state.appPath = folder.path();
            run.prompt.okCancelAnswers << Answer::Ok;
            // A QVERIFY here would only leave the constructor, and the test would carry on with a
            // screen in the wrong mode; qFatal ends the run instead.
            if (!ui::toggleDesktopMode(run.station))
                qFatal("DESKTOP mode not switched on");
        }
    }
};

} // namespace

class TestDisplay : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before every test function and again before each data row. The scaling
    // state is global, so without this reset the display, path, mode and ratios of one row would
    // carry over into the next.
    void init() { device::moduleResize() = {}; }

    // The device, loaded from its module, refuses what it could not play
    // before it looks for audio; a machine without audio says so at once.
    // The module loads from its file and from the copy a program carries.
    void waveSoundOpensOnlyAWave_data() {
        QTest::addColumn<bool>("carried");
        QTest::newRow("module file") << false;
        QTest::newRow("carried by the program") << true;
    }
    void waveSoundOpensOnlyAWave() {
        QFETCH(bool, carried);
        QTemporaryDir dir;
        writeFile(dir.filePath("bad.WAV"), "MZ not a sound");
        writeFile(dir.filePath("tarvo.WAV"), device::alertToneWave());
        // The two kinds of module need different constructor arguments, so the object is built in
        // place inside the optional: without arguments it uses the carried copy, with a path it
        // loads that file.
        std::optional<ui::ModuleSound> module;
        if (carried)
            module.emplace();
        else
            module.emplace(TARVO_SOUND_MODULE);
        ui::ModuleSound& sound = *module;
        const Result<void> bad = sound.load(dir.filePath("bad.WAV"));
        QVERIFY(!bad);
        QCOMPARE(bad.failure().number, EINVAL);
        sound.play(); // nothing open: silent
        // Either outcome is accepted for a proper wave, as the test machine may or may not have
        // audio. If the load fails, though, the reason has to be the missing device and not the
        // file or the module.
        if (const Result<void> good = sound.load(dir.filePath("tarvo.WAV")); !good)
            QCOMPARE(good.failure().number, ENODEV);
        sound.unload();
    }

    // Without its module the sound cannot be opened, and says why; playing
    // is silent.
    void soundWithoutItsModule() {
        QTemporaryDir dir;
        writeFile(dir.filePath("tarvo.WAV"), device::alertToneWave());
        // The temporary folder holds only the wave, so the module path names a file that does not
        // exist. The wave itself is valid, which leaves the module as the one reason for the load
        // to fail.
        ui::ModuleSound sound(dir.filePath(ui::soundModuleName));
        const Result<void> loaded = sound.load(dir.filePath("tarvo.WAV"));
        QVERIFY(!loaded);
        QCOMPARE(loaded.failure().number, ELIBACC);
        // The description must name the module file, so that whoever reads the message knows what
        // is missing.
        QVERIFY2(loaded.failure().description.contains(ui::soundModuleName),
                 qPrintable(loaded.failure().description));
        sound.play();
        sound.unload();
    }

    // The main screen opens the alert sound once it has painted, not in its
    // start-up; a sound that cannot be opened is told then, as before.
    void soundOpensAfterTheFirstPaint_data() {
        QTest::addColumn<int>("deviceError");
        QTest::addColumn<QStringList>("shown");
        // Error number 0 stands for success. In the other row the prompt's transcript has the
        // title, a bar and the text, and the text begins with the error number: ENODEV is 19 on
        // Linux.
        QTest::newRow("opened") << 0 << QStringList();
        QTest::newRow("no audio device")
            << ENODEV << QStringList{"Load Sound File|19 No audio output device"};
    }
    void soundOpensAfterTheFirstPaint() {
        QFETCH(int, deviceError);
        QFETCH(QStringList, shown);
        StationFolder folder;
        testing::ScriptedPrompt prompt;
        device::SilentCue sound;
        sound.loadFailure = {deviceError, "No audio output device"};
        ui::TarvoMain main(prompt, sound);
        bool painted = false;
        QString openedAtPaint;
        // Copies the path as it stands just before the first paint. If it is still empty then, the
        // sound was not opened between start-up and that paint.
        PaintWatch watch(main, [&] {
            painted = true;
            openedAtPaint = sound.loadedPath;
        });
        main.startUp(folder.path());
        QVERIFY(sound.loadedPath.isEmpty());
        // Start-up may put its own messages into the transcript. Their count is kept so that mid()
        // below compares only what came after.
        const QStringList atStart = prompt.transcript();
        main.show();
        // The paint arrives through the event loop, so the check has to keep that loop running
        // until the flag is set or the wait times out.
        QTRY_VERIFY(painted);
        QVERIFY(openedAtPaint.isEmpty());
        // In the failing row this wait shows that the opening was tried, as the path checked next
        // is empty from the start. In the successful row no message is due and this passes at
        // once; there the next line does the waiting.
        QTRY_COMPARE(prompt.transcript().mid(atStart.size()), shown);
        QTRY_COMPARE(sound.loadedPath, deviceError == 0 ? folder.path() + "tarvo.WAV" : QString());
        QCOMPARE(main.state().soundEnabled, deviceError == 0);
    }

    // A step that waits for the host while the screen first paints comes
    // first: the sound is opened once it is over.
    void soundWaitsForAStepUnderWay() {
        StationFolder folder;
        testing::ScriptedPrompt prompt;
        device::SilentCue sound;
        ui::TarvoMain main(prompt, sound);
        ui::HostWaitScreen waiter;
        // The waiter is registered as a plain pointer to a local object. It is taken out again
        // before the first check, since a failing check returns early and would leave the pointer
        // dangling.
        host::setHostWaiter(&waiter);
        bool painted = false;
        PaintWatch watch(main, [&] { painted = true; });
        main.startUp(folder.path());
        main.show();
        // The step takes 400 ms. The test runs no event loop of its own between show() and this
        // call, so the paint checked below has to come from the waiter keeping the screen alive
        // during the step.
        host::onHost([&] { QThread::msleep(400); });
        host::setHostWaiter(nullptr);
        QVERIFY(painted);
        // The step has ended but the event loop has not run since, so the sound is still unopened.
        // The QTRY below runs the loop and lets the opening happen.
        QVERIFY(sound.loadedPath.isEmpty());
        QTRY_COMPARE(sound.loadedPath, folder.path() + "tarvo.WAV");
    }

    void screenSizes_data() {
        QTest::addColumn<QSizeF>("display");
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QSize>("design");
        QTest::addColumn<QSize>("expected");
        // The main screen's design is the reference: other screens are scaled by the ratios that
        // take 449x672 to the main screen's size on the display.
        const QSize main(449, 672), options(420, 518);
        // A display wider than high is filled completely. The options screen follows with the same
        // two ratios: 1920 * 420 / 449 rounds to 1796, and 1080 * 518 / 672 is 832.5, which rounds
        // to 833.
        QTest::newRow("landscape main")
            << QSizeF(1920, 1080) << false << "TarvoMain" << main << QSize(1920, 1080);
        QTest::newRow("landscape options")
            << QSizeF(1920, 1080) << false << "optionsPrompt" << options
            << QSize(qRound(1920 * 420 / 449.0), qRound(1080 * 518 / 672.0));
        // On a portrait display the main screen takes the full width but seven tenths of the
        // height: 800 * 0.7 = 560. The options screen then becomes 449x432.
        QTest::newRow("portrait main")
            << QSizeF(480, 800) << false << "TarvoMain" << main << QSize(480, 560);
        QTest::newRow("portrait options")
            << QSizeF(480, 800) << false << "optionsPrompt" << options
            << QSize(qRound(480 * 420 / 449.0), qRound(560 * 518 / 672.0));
        // Equal sides fall on the portrait side of the choice, so the height is again 560 and not
        // 800.
        QTest::newRow("square is portrait")
            << QSizeF(800, 800) << false << "TarvoMain" << main << QSize(800, 560);
        QTest::newRow("desktop main") << QSizeF(1920, 1080) << true << "TarvoMain" << main << main;
        QTest::newRow("desktop options")
            << QSizeF(1920, 1080) << true << "optionsPrompt" << options << options;
        // A display lower than the design: the design shrinks to its height.
        const double fit = 600 / 672.0;
        // Both directions shrink by the one factor 600 / 672, about 0.893, which keeps the
        // proportions: 449 becomes 401, and the 420 of the options screen becomes 375.
        QTest::newRow("desktop main, small display")
            << QSizeF(800, 600) << true << "TarvoMain" << main << QSize(qRound(449 * fit), 600);
        QTest::newRow("desktop options, small display")
            << QSizeF(800, 600) << true << "optionsPrompt" << options
            << QSize(qRound(420 * fit), qRound(518 * fit));
    }
    void screenSizes() {
        QFETCH(QSizeF, display);
        QFETCH(bool, desktop);
        QFETCH(QString, screen);
        QFETCH(QSize, design);
        QFETCH(QSize, expected);
        QTemporaryDir program;
        if (desktop)
            writeFile(program.filePath("desktopMode.dat"));
        // QTemporaryDir gives its path without a closing slash, and the scaling expects one. The
        // marker has to be written before this call, which settles the mode for the rest of the
        // test.
        auto main = scaledMain(display, program.path() + "/");
        QCOMPARE(device::moduleResize().desktopMode, desktop);
        if (screen == "TarvoMain") {
            QCOMPARE(main->size(), expected);
            return;
        }
        // The main screen above had to be scaled first even for this row, because the other screen
        // takes its ratios from it.
        auto other = form(screen, design);
        ui::scaleForm(other.get(), false);
        QCOMPARE(other->size(), expected);
    }

    // The screen grows 2 times wide and 1.2 times high.
    void controlsFollowTheInnerSize() {
        // A 100x100 design on a 200x120 display gives the ratios 2.0 and 1.2. They differ so that
        // a width scaled by the height ratio, or the reverse, shows up in the numbers.
        auto main = form("TarvoMain", {100, 100});
        auto* label = new QLabel("SORT:", main.get());
        label->setGeometry(50, 10, 25, 20);
        label->setFont(points(10));
        auto* frame = new QFrame(main.get());
        frame->setGeometry(0, 40, 100, 50);
        frame->setFont(points(10));
        // Its font is never set, so Qt passes the frame's 10 points down to it. Scaling the frame
        // already brings it to 12; scaling it once more would give 14.4.
        auto* inner = new QLabel("in a frame", frame); // inherits the frame's font
        inner->setGeometry(10, 5, 40, 20);
        auto* grid = new QTableView(main.get());
        grid->setGeometry(0, 60, 100, 40);
        grid->setFont(points(8));
        // The header has sections only once there is a model, so this comes before the column
        // widths are set. The grid is the model's parent and deletes it.
        grid->setModel(new QStandardItemModel(2, 3, grid));
        for (int column = 0; column < 3; ++column)
            grid->horizontalHeader()->resizeSection(column, 30);
        // The default row height depends on the platform's style, so it is read before the scaling
        // instead of being written as a number.
        const int rowHeight = grid->verticalHeader()->defaultSectionSize();

        device::moduleResize().displayOverride = {200, 120};
        ui::scaleForm(main.get(), true);

        QCOMPARE(main->size(), QSize(200, 120));
        QCOMPARE(label->geometry(), QRect(100, 12, 50, 24));
        QCOMPARE(label->font().pointSizeF(), 12.0); // by the height, not the width
        QCOMPARE(frame->geometry(), QRect(0, 48, 200, 60));
        // Positions are relative to the parent, so a nested control scales by the same ratios as a
        // direct one: 10, 5, 40, 20 becomes 20, 6, 80, 24.
        QCOMPARE(inner->geometry(), QRect(20, 6, 80, 24));
        QCOMPARE(inner->font().pointSizeF(), 12.0); // once, not again through the frame
        QCOMPARE(grid->geometry(), QRect(0, 72, 200, 48));
        QCOMPARE(grid->font().pointSizeF(), 9.6);
        QCOMPARE(grid->horizontalHeader()->font().pointSizeF(), 9.6);
        // Columns follow the height ratio, as the font does: 30 * 1.2 = 36, where the width ratio
        // would give 60.
        for (int column = 0; column < 3; ++column)
            QCOMPARE(grid->horizontalHeader()->sectionSize(column), 36);
        QCOMPARE(grid->verticalHeader()->defaultSectionSize(), qRound(rowHeight * 1.2));
    }

    void desktopModeScalesNothingTwice() {
        QTemporaryDir program;
        writeFile(program.filePath("desktopMode.dat"));
        // The design fits inside 480x800, so the DESKTOP ratio is 1. Without the marker this
        // display would give a main screen of 480x560.
        auto main = scaledMain({480, 800}, program.path() + "/");
        auto options = form("optionsPrompt", {420, 518});
        auto* label = new QLabel("Utilities", options.get());
        label->setGeometry(14, 24, 283, 120);
        label->setFont(points(18));
        // The second call repeats the first on an already scaled screen; size, geometry and font
        // must all come out the same.
        for (int call = 0; call < 2; ++call) {
            ui::scaleForm(options.get(), false);
            QCOMPARE(options->size(), QSize(420, 518));
            QCOMPARE(label->geometry(), QRect(14, 24, 283, 120));
            QCOMPARE(label->font().pointSizeF(), 18.0);
        }
        ui::scaleForm(main.get(), false);
        QCOMPARE(main->size(), QSize(449, 672));
    }

    void noScreenScalesBeforeTheMainScreen() {
        // init() has just cleared the scaling state and no main screen has set any ratios, so the
        // screen must keep its design size.
        auto options = form("optionsPrompt", {420, 518});
        ui::scaleForm(options.get(), false);
        QCOMPARE(options->size(), QSize(420, 518));
    }

    // The real screens: the main screen at start-up, a dialog when first shown.
    void realScreensOnAPortraitDisplay() {
        device::moduleResize().displayOverride = {480, 800};
        StationFolder folder;
        testing::ScriptedPrompt prompt;
        device::SilentCue sound;
        ui::TarvoMain main(prompt, sound);
        main.startUp(folder.path());
        QCOMPARE(main.size(), QSize(480, 560));
        // The ratios are about 1.069 and 0.833. The frame at 4, 592 with size 435x79 lands at 4,
        // 493 with size 465x66, so it ends at 559, inside the height of 560.
        const double rx = 480 / 449.0, ry = 560 / 672.0;
        QCOMPARE(main.findChild<QWidget*>("Frame2(0)")->geometry(),
                 QRect(qRound(4 * rx), qRound(592 * ry), qRound(435 * rx), qRound(79 * ry)));

        // The message's design is 328x308, which gives 351x257. Scaling it again on the second
        // show() would make it about 375x214.
        ui::TarvoMsg message(&main, "text", "title");
        const QSize expected(qRound(328 * rx), qRound(308 * ry));
        message.show();
        QCOMPARE(message.size(), expected);
        message.hide();
        message.show(); // scaled once per load
        QCOMPARE(message.size(), expected);
    }

    // The main screen on every display, in either mode and after a switch
    // while running: it lies within the display with its bottom row of
    // buttons, and in DESKTOP mode it keeps the design's proportions.
    void bottomButtonsInsideTheDisplay_data() { displays(); }
    void bottomButtonsInsideTheDisplay() {
        QFETCH(QSize, display);
        QFETCH(bool, desktop);
        QFETCH(bool, switchedWhileRunning);
        StartedMain started(display, desktop, switchedWhileRunning);
        ui::TarvoMain& main = *started.main;
        QCOMPARE(device::moduleResize().desktopMode, desktop);
        const QRect area(QPoint(0, 0), display);
        QVERIFY2(area.contains(QRect(QPoint(0, 0), main.size())),
                 qPrintable(QStringLiteral("%1x%2").arg(main.width()).arg(main.height())));
        for (const char* name : {"cmdGetOrder", "cmdFinalize", "cmdDisplay", "Command3"}) {
            const QWidget* button = main.findChild<QWidget*>(name);
            // A button may sit inside a frame, where its own position is relative to that frame.
            // mapTo() turns it into the main screen's coordinates before it is compared with the
            // display and the screen.
            const QRect place(button->mapTo(&main, QPoint(0, 0)), button->size());
            QVERIFY2(area.contains(place) && main.rect().contains(place), name);
        }
        if (desktop) {
            // The display is first cut down to the design size, then the design is fitted into
            // what remains. For 800x600 that is 449x600, and the fit gives 401x600; for the two
            // others the design stays at 449x672. The checks allow one pixel for different
            // rounding.
            const QSize expected =
                QSizeF(449, 672)
                    .scaled(QSizeF(display).boundedTo({449, 672}), Qt::KeepAspectRatio)
                    .toSize();
            QVERIFY(qAbs(main.width() - expected.width()) <= 1);
            QVERIFY(qAbs(main.height() - expected.height()) <= 1);
        }
    }

    // The platform's message box in the station's type and scale: its
    // buttons at least as large as the message screens' at that size, its
    // text as large as theirs, its icon, title, text and buttons kept.
    void messageBoxesAsLargeAsTheStationsOwn_data() { displays(); }
    void messageBoxesAsLargeAsTheStationsOwn() {
        QFETCH(QSize, display);
        QFETCH(bool, desktop);
        QFETCH(bool, switchedWhileRunning);
        StartedMain started(display, desktop, switchedWhileRunning);
        ui::TarvoMain& main = *started.main;

        // A default QSize is -1x-1, so the first expandedTo() simply takes the first button's
        // size, and the second keeps the larger width and height of the two.
        QSize least;
        double textPoints = 0;
        for (auto* screen : std::initializer_list<QDialog*>{
                 new ui::TarvoMsg(&main, "text", "Message"), new ui::FrmMess(&main, "text", "Q")}) {
            // Screens are scaled when first shown, so the button and the font are measured only
            // after show().
            screen->show();
            least = least.expandedTo(screen->findChild<QPushButton*>("Command1")->size());
            textPoints = screen->findChild<QLabel*>("lblMessage")->font().pointSizeF();
            delete screen;
        }

        ui::QtPrompt prompt;
        prompt.setParent(&main);
        struct Seen {
            QString title, text;
            QMessageBox::Icon icon = QMessageBox::NoIcon;
            QList<QSize> buttons;
            double points = 0;
        } seen;
        // Has to be called before messageBox(), which blocks until the box is closed. The timer
        // fires inside the box's own event loop, records what is on show and then clicks the
        // button that ends the box. press is captured by value because look() has returned by
        // then; seen lives in the test itself.
        const auto look = [&](QMessageBox::StandardButton press) {
            QTimer::singleShot(0, &main, [&, press] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(box);
                // Assigning the whole record also empties the button list, so the second box does
                // not add to the sizes of the first.
                seen = {box->windowTitle(), box->text(), box->icon(), {}, 0};
                for (QAbstractButton* button : box->buttons())
                    seen.buttons << button->size();
                // qt_msgbox_label is the object name Qt gives to the label with the box's main
                // text.
                seen.points = box->findChild<QLabel*>("qt_msgbox_label")->font().pointSizeF();
                box->button(press)->click();
            });
        };
        look(QMessageBox::Cancel);
        QCOMPARE(prompt.messageBox("19 No audio output device", "Load Sound File",
                                   MessageIcon::Warning, MessageButtons::OkCancel),
                 Answer::Cancel);
        QCOMPARE(seen.title, QStringLiteral("Load Sound File"));
        QCOMPARE(seen.text, QStringLiteral("19 No audio output device"));
        QCOMPARE(seen.icon, QMessageBox::Warning);
        QCOMPARE(seen.buttons.size(), 2);
        for (const QSize button : seen.buttons)
            QVERIFY2(button.width() >= least.width() && button.height() >= least.height(),
                     qPrintable(QStringLiteral("%1x%2 < %3x%4")
                                    .arg(button.width())
                                    .arg(button.height())
                                    .arg(least.width())
                                    .arg(least.height())));
        // The margin of 0.05 points absorbs small differences from converting font sizes.
        QVERIFY(seen.points >= textPoints - 0.05);

        look(QMessageBox::Ok);
        QCOMPARE(
            prompt.messageBox("Welcome", "Tarvo", MessageIcon::Information, MessageButtons::Ok),
            Answer::Ok);
        QCOMPARE(seen.icon, QMessageBox::Information);
        QCOMPARE(seen.buttons.size(), 1);
        QVERIFY(seen.buttons[0].width() >= least.width() &&
                seen.buttons[0].height() >= least.height());
    }

    // The grid's columns follow the height ratio as its fonts do, from their
    // design widths whatever scaled them before; on a landscape display the
    // description takes the width left, so the grid is filled.
    void gridColumnsFollowTheHeight_data() {
        QTest::addColumn<QSize>("display");
        QTest::addColumn<bool>("desktopAfterStart");
        QTest::newRow("portrait hand-held") << QSize(480, 800) << false;
        QTest::newRow("desktop monitor") << QSize(1920, 1080) << false;
        QTest::newRow("DESKTOP mode turned on while running") << QSize(1920, 1080) << true;
    }
    void gridColumnsFollowTheHeight() {
        QFETCH(QSize, display);
        QFETCH(bool, desktopAfterStart);
        // Display and program folder are set before start-up. The folder is empty, so there is no
        // marker and each row begins outside DESKTOP mode; the last row switches later.
        device::moduleResize().displayOverride = display;
        QTemporaryDir program;
        device::moduleResize().appPath = program.path() + "/";
        StationFolder folder;
        folder.addSampleOrder();
        testing::ScriptedPrompt prompt;
        device::SilentCue sound;
        ui::TarvoMain main(prompt, sound);
        main.startUp(folder.path());
        if (desktopAfterStart) {
            testing::ScriptedStation run;
            run.state.appPath = program.path() + "/";
            run.prompt.okCancelAnswers << Answer::Ok;
            QVERIFY(ui::toggleDesktopMode(run.station));
        }
        main.station().refreshOrderData(); // a new list: the widths must stay
        auto* grid = main.findChild<QTableView*>("DBGrid1");
        // In DESKTOP mode the 1920x1080 display has room for the design, so the ratio is 1.
        // Otherwise it is 560 / 672 in portrait and 1080 / 672 in landscape, which takes the 44 of
        // the first column to 37 or 71.
        const double ratio = desktopAfterStart ? 1.0 : main.height() / 672.0;
        // The design widths add up to 744. Column 2 is the description, the one column that may
        // grow beyond its scaled width, and so it is left out of the exact comparison.
        const int design[] = {44, 20, 180, 44, 52, 64, 72, 44, 36, 56, 60, 72};
        int total = 0;
        for (int column = 0; column < 12; ++column) {
            total += grid->columnWidth(column);
            if (column != 2)
                QCOMPARE(grid->columnWidth(column), qRound(design[column] * ratio));
        }
        QVERIFY(grid->columnWidth(2) >= qRound(180 * ratio));
        // The first value is the total with the description at its scaled width. If that is less
        // than the viewport, the description must have grown to fill it exactly; if it is more, as
        // in portrait with about 620 against 480, the description must not have grown at all.
        QCOMPARE(total, std::max(total - grid->columnWidth(2) + qRound(180 * ratio),
                                 grid->viewport()->width()));
    }

    void switchingDesktopMode_data() {
        QTest::addColumn<bool>("startsOn");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("markerAfter");
        QTest::addColumn<QSize>("mainAfter");
        const QString ok = "\r\n\r\nOK to proceed ?";
        // A confirmed switch resizes the main screen at once, here from the full 1920x1080 to its
        // design size, and leaves the marker for the next start-up. A cancelled one must change
        // neither.
        QTest::newRow("enable") << false << true << "Enable 'DESKTOP' Screen Resize" + ok << true
                                << QSize(449, 672);
        QTest::newRow("enable cancelled") << false << false << "Enable 'DESKTOP' Screen Resize" + ok
                                          << false << QSize(1920, 1080);
        QTest::newRow("disable") << true << true << "Disable 'DESKTOP' Screen Resize" + ok << false
                                 << QSize(1920, 1080);
        QTest::newRow("disable cancelled")
            << true << false << "Disable 'DESKTOP' Screen Resize" + ok << true << QSize(449, 672);
    }
    void switchingDesktopMode() {
        QFETCH(bool, startsOn);
        QFETCH(bool, confirmed);
        QFETCH(QString, question);
        QFETCH(bool, markerAfter);
        QFETCH(QSize, mainAfter);
        QTemporaryDir program;
        const QString marker = program.filePath("desktopMode.dat");
        // The marker starts with some content to show that its presence alone turns the mode on.
        if (startsOn)
            writeFile(marker, "old content");
        // The screen is not handed to the switch below, which finds it through the shared scaling
        // state. It has to stay alive until its size has been checked.
        auto main = scaledMain({1920, 1080}, program.path() + "/");
        testing::ScriptedStation run;
        run.state.appPath = program.path() + "/";
        run.prompt.okCancelAnswers << (confirmed ? Answer::Ok : Answer::Cancel);

        // The return value tells whether the switch was confirmed, not which mode is now on.
        QCOMPARE(ui::toggleDesktopMode(run.station), confirmed);
        QCOMPARE(run.prompt.transcript(), QStringList{"DESKTOP MODE|" + question});
        QCOMPARE(QFile::exists(marker), markerAfter);
        // Marker present and confirmed together mean the mode was just enabled, which writes an
        // empty file. When disabling is cancelled the old content may stay, so its size is not
        // checked.
        if (markerAfter && confirmed)
            QCOMPARE(QFileInfo(marker).size(), 0);
        QCOMPARE(main->size(), mainAfter);

        // The next start-up keeps the mode.
        device::moduleResize() = {};
        // The state in memory has been cleared, so the mode can now come only from the marker on
        // disk.
        auto restarted = scaledMain({1920, 1080}, program.path() + "/");
        QCOMPARE(restarted->size(), mainAfter);
    }
};

// Provides main() with an application object, which widgets need. The .moc file is included after
// it because a Q_OBJECT class defined in a .cpp file needs its generated code in the same
// translation unit.
QTEST_MAIN(TestDisplay)
#include "test_display.moc"
