// tarvo-screenshots STATIONDIR OUTDIR: pictures of the real screens, taken
// from a demo station folder (tarvo-demo-host, then tarvo-provision --host
// --refresh). Signs a demo user on (start.png), lists the queue (queue.png),
// claims the largest order, scans some of its lines (main.png), scans a code
// that is not in it (refused.png, refusal.png), shows the keypad
// (keypad.png), shows the platform's message box as the station does
// (message.png) and opens Finalize (finalize.png). The order is not
// completed: Finalize is left with "Continue Processing". --desktop takes
// them in DESKTOP mode.

#include "demo/host_generator.h"
#include "device/scaling.h"
#include "device/sound_cue.h"
#include "gui/dialogs/final_prompt.h"
#include "gui/dialogs/station_dialogs.h"
#include "gui/main/tarvo_main.h"
#include "host/queue.h"
#include "host/reference_files.h"
#include "store/database.h"
#include "store/settings.h"
#include "store/station_data.h"
#include "store/users.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTextStream>
#include <QThread>

namespace {

using namespace tarvo;

QString outFolder;
bool failed = false;

void settle() {
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
}

void save(QWidget& widget, const QString& name) {
    settle();
    const QString path = QDir(outFolder).filePath(name);
    if (widget.grab().save(path)) {
        QTextStream(stdout) << "wrote " << path << Qt::endl;
        return;
    }
    QTextStream(stderr) << "tarvo-screenshots: cannot write " << path << Qt::endl;
    failed = true;
}

// The picker's answers: every question gets its usual answer, the keypad
// plays back what the scans need, and the finalize screen is photographed
// and left with "Continue Processing".
class CameraPrompt : public Prompt {
public:
    QWidget* parent = nullptr;
    QStringList keypadAnswers;

    void message(const QString&, const QString&, const QString&, MessageTone) override {}
    Answer okCancel(const QString&, const QString&) override { return Answer::Ok; }
    std::optional<int> choose(const ChoiceRequest& request) override {
        if (request.screen == u"resetPrompt")
            return 0; // "All Items"
        return request.preselected();
    }
    KeypadEntry keypad(const QString&) override {
        if (keypadAnswers.isEmpty())
            return std::nullopt;
        return keypadAnswers.takeFirst();
    }
    Answer messageBox(const QString& text, const QString& title, MessageIcon,
                      MessageButtons) override {
        QTextStream(stderr) << "tarvo-screenshots: " << title << ": " << text << Qt::endl;
        return Answer::Ok;
    }
    FinalAnswer finalPrompt(FinalizeScreen& screen) override {
        keypadAnswers = {QStringLiteral("3"), QStringLiteral("114")};
        screen.enterTotalBundles();
        screen.enterOrderLocation();
        screen.storeBundlesAndLocation();
        ui::FinalPrompt dialog(parent, screen);
        dialog.show();
        save(dialog, QStringLiteral("finalize.png"));
        return FinalAnswer::ContinueProcessing;
    }
};

template <typename T = QWidget> T* control(QWidget& screen, const QString& name) {
    auto* widget = screen.findChild<T*>(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return widget;
}

int lineCount(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? int(host::hostLines(file.readAll()).size()) : 0;
}

// The queue rows to photograph and to claim: the first part of an order in
// several parts, and the single-part order with the most lines.
struct QueueRows {
    int multiPart = 0;
    int largest = 0;
};

QueueRows chooseRows(const QString& hostPath) {
    QueueRows rows;
    const QStringList names =
        host::listQueue(hostPath, QStringLiteral("ALL"), {}).valueOr(QStringList());
    int most = 0;
    for (int i = names.size() - 1; i >= 0; --i) {
        const auto name = host::QueueName::parse(names[i]);
        if (!name)
            continue;
        if (name->partNumber == 1 && name->partCount > 1)
            rows.multiPart = i;
        const int lines = lineCount(hostPath + "OUT/" + names[i]);
        if (name->partCount == 1 && lines >= most) {
            most = lines;
            rows.largest = i;
        }
    }
    return rows;
}

struct Line {
    int number;
    double ordered;
    bool unitLine;
    int caseCount;
    QMap<int, QString> codes; // by kind of code
};

QList<Line> orderLines(const StationState& state) {
    QList<Line> lines;
    auto db = store::Database::open(state.dbPath);
    const auto rows = db ? store::linesWithCodes(*db, state.orderNumber)
                         : Result<std::vector<store::LineWithCodes>>(Failure());
    for (const store::LineWithCodes& row : rows.valueOr({}))
        lines << Line{row.lineNumber.toInt(), row.quantityOrdered.toDouble(),
                      row.deliveryCode.toString().trimmed() == u"U", row.caseCount.toInt(),
                      row.codes};
    return lines;
}

// Scans as a picker would: full cases by their case code, single units by
// the pack code, the rest by the plain code with the quantity on the keypad;
// one line is left with part of its quantity counted and a few are left
// open. Returns the line to show in the detail panel: a unit line when one
// was picked.
int scanSomeLines(ui::TarvoMain& main, CameraPrompt& prompt) {
    auto* entry = control<QLineEdit>(main, QStringLiteral("txtEnterItem"));
    auto* go = control<QPushButton>(main, QStringLiteral("Command13"));
    const auto scan = [&](const QString& code, const QString& typed) {
        prompt.keypadAnswers = {typed};
        entry->setText(code);
        go->click();
        settle();
    };
    const QList<Line> lines = orderLines(main.state());
    bool partlyCounted = false;
    int shown = lines.isEmpty() ? 0 : lines.first().number;
    for (int i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        const QString ordered = QString::number(line.ordered);
        if (i % 5 == 4)
            continue;
        if (line.unitLine) {
            scan(line.codes.value(1), ordered);
            shown = line.number;
        } else if (line.ordered == line.caseCount) {
            scan(line.codes.value(2), {});
        } else if (line.ordered > 1 && !partlyCounted) {
            scan(line.codes.value(0), QStringLiteral("1"));
            partlyCounted = true;
        } else {
            scan(line.codes.value(0), ordered);
        }
    }
    return shown;
}

// Moves the line list to a line, as a picker's tap on it would.
void showLine(ui::TarvoMain& main, int lineNumber) {
    auto* grid = control<QTableView>(main, QStringLiteral("DBGrid1"));
    const QAbstractItemModel* model = grid->model();
    for (int column = 0; column < model->columnCount(); ++column) {
        if (model->headerData(column, Qt::Horizontal).toString() != u"LINE")
            continue;
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, column).data().toInt() == lineNumber)
                grid->selectRow(row);
    }
    settle();
}

// A code that is not in the order: the scan panel red (refused.png), the
// message on the red card (refusal.png); and the keypad as a scan asks it
// for a quantity (keypad.png).
void photographRefusal(ui::TarvoMain& main) {
    control<QLineEdit>(main, QStringLiteral("txtEnterItem"))->setText(QStringLiteral("77777"));
    control<QPushButton>(main, QStringLiteral("Command13"))->click();
    save(main, QStringLiteral("refused.png"));
    ui::TarvoMsg message(&main, QStringLiteral("Entered UPC/Item Number was not found"),
                         QStringLiteral("Message"), {}, MessageTone::Refusal);
    message.show();
    save(message, QStringLiteral("refusal.png"));
    ui::KeypadDialog keypad(&main, QStringLiteral("Quantity (Ordered: 12)"));
    keypad.show();
    save(keypad, QStringLiteral("keypad.png"));
}

int fail(const QString& text) {
    QTextStream(stderr) << "tarvo-screenshots: " << text << Qt::endl;
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Photographs the station's screens from a demo station folder into OUTDIR.");
    const QCommandLineOption help = parser.addHelpOption();
    parser.addPositionalArgument("STATIONDIR", "the demo station folder");
    parser.addPositionalArgument("OUTDIR", "the folder the pictures are written to");
    // The display the screens are laid out for; by default a portrait
    // display on which the main screen keeps its design size.
    const QCommandLineOption size("size", "the display the screens are laid out for",
                                  "WIDTHxHEIGHT", "449x960");
    parser.addOption(size);
    const QCommandLineOption desktop("desktop", "the station in DESKTOP mode");
    parser.addOption(desktop);
    const bool parsed = parser.parse(app.arguments());
    if (parsed && parser.isSet(help))
        parser.showHelp(0);
    const QStringList sizeParts = parser.value(size).split(u'x');
    const QSizeF display(sizeParts.value(0).toInt(), sizeParts.value(1).toInt());
    const QStringList args = parser.positionalArguments();
    if (!parsed || args.size() != 2 || display.isEmpty())
        return fail("usage: tarvo-screenshots [--size WIDTHxHEIGHT] STATIONDIR OUTDIR");
    const QString stationFolder = QDir(args[0]).absolutePath();
    outFolder = args[1];
    if (!QDir().mkpath(outFolder))
        return fail("cannot create " + outFolder);

    device::moduleResize().displayOverride = display;
    if (parser.isSet(desktop)) {
        QFile marker(stationFolder + "/" + device::desktopMarkerName);
        if (!marker.open(QIODevice::WriteOnly))
            return fail("cannot write " + marker.fileName());
    }

    const tools::DemoUser user = tools::demoUsers().first();
    const QString dbPath = stationFolder + "/tarvo.mdb";
    std::optional<store::SignedOnUser> signedOn;
    {
        auto db = store::Database::open(dbPath);
        const auto found = db ? store::checkSignOn(*db, user.id, user.password)
                              : Result<std::optional<store::SignedOnUser>>(db.failure());
        if (!found || !*found)
            return fail("the demo user cannot sign on at " + stationFolder);
        signedOn = *found;
    }
    // The pictures show whoever the station finds signed on.
    (void)store::saveSetting(dbPath, store::UserNumberOption, QString::number(signedOn->number));

    CameraPrompt prompt;
    device::SilentCue sound;
    ui::TarvoMain main(prompt, sound);
    prompt.parent = &main;
    main.startUp(stationFolder);
    main.show();
    save(main, QStringLiteral("start.png"));

    const QueueRows rows = chooseRows(main.state().hostPath);
    control<QPushButton>(main, QStringLiteral("cmdGetOrder"))->click();
    auto* queue = control<QListWidget>(main, QStringLiteral("List1"));
    if (queue->count() == 0)
        return fail("the demo queue is empty");
    queue->setCurrentRow(rows.multiPart);
    save(main, QStringLiteral("queue.png"));

    queue->setCurrentRow(rows.largest);
    control<QPushButton>(main, QStringLiteral("Command10"))->click();
    settle();
    if (main.state().orderNumber <= 0)
        return fail("the order was not claimed");
    const int shownLine = scanSomeLines(main, prompt);
    control<QPushButton>(main, QStringLiteral("cmdDisplay"))->click();
    showLine(main, shownLine);
    save(main, QStringLiteral("main.png"));
    photographRefusal(main);

    QMessageBox box(&main);
    box.setWindowTitle(QStringLiteral("Load Sound File"));
    box.setText(QStringLiteral("19 No audio output device"));
    box.setIcon(QMessageBox::Critical);
    box.setStandardButtons(QMessageBox::Ok);
    ui::fitToStation(box);
    box.show();
    save(box, QStringLiteral("message.png"));
    box.hide();

    control<QPushButton>(main, QStringLiteral("cmdFinalize"))->click();
    settle();
    return failed ? 1 : 0;
}
