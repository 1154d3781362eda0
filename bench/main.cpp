// tarvo-bench [--quick] [--runs N] [--scans N] [--only ROW[,ROW...]] [--keep]
//
// Times the station's own code paths on large generated data and, in the
// same run, the limit each one cannot beat, and prints one line per row with
// their ratio and the goal:
//   import       host::loadOrderDetail beside the same rows inserted with the
//                SQLite C API, prepared statements, one transaction
//   scan         a scan typed into the main screen and GO, with the write and
//                the redrawn screen, beside the bare SQL of the same scan
//   queue        OrderQueue::listOrders for one section beside one readdir
//   queue on share
//                the same on the SMB share named by TARVO_SHARE, beside `ls`
//                of the same folder on the same mount; run only with a share
//                (scripts/bench starts one when the machine can)
//   return file  writeReturnFile beside one write and one flush of its bytes
//   start-up     the station program to its first paint, resuming an order,
//                beside a bare Qt window
//   memory       peak resident memory with an order loaded beside none
//   host wait    the longest stall of the main screen's event loop while it
//                claims an order from a host whose every file call answers
//                200 ms late (goal under 100 ms: the screen keeps painting)
// --quick uses small data and one run, only to show that every row still
// works. The data lives in a temporary folder under TMPDIR (or /tmp): put
// TMPDIR on the disk the stations use to measure that disk.

#include "bare_sqlite.h"
#include "bench_data.h"
#include "device/sound_cue.h"
#include "gui/main/tarvo_main.h"
#include "host/order_file.h"
#include "host_stall.h"
#include "station/order_completion.h"
#include "station/order_queue.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <numeric>
#include <optional>
#include <unistd.h>
#include <vector>

using namespace tarvo;
using namespace tarvo::bench;

namespace {

struct Sizes {
    int importLines;
    int scanLines;
    int scans;
    int queuePairs;
    int shareQueuePairs;
    int returnLines;
    int startupLines;
    int memoryLines;
    int runs;
};
constexpr Sizes fullSizes{10000, 5000, 2000, 20000, 2000, 10000, 5000, 10000, 7};
constexpr Sizes quickSizes{120, 60, 20, 40, 40, 120, 60, 120, 1};

// One row of the table.
struct Result {
    QString station;
    QString limit;
    double ratio = 0;
    double goal = 0;
    bool met = false;
    QString beyond; // a second goal of the row, when it has one
};

using Clock = std::chrono::steady_clock;

double millis(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t at = std::min(values.size() - 1, std::size_t(share * double(values.size())));
    return values[at];
}

double median(const std::vector<double>& values) {
    return percentile(values, 0.5);
}

QString number(double value) {
    const int decimals = value >= 100 ? 0 : value >= 10 ? 1 : value >= 1 ? 2 : 3;
    return QString::number(value, 'f', decimals);
}

QString amount(double value, const char* unit) {
    return number(value) + u' ' + QLatin1String(unit);
}

Result compare(double station, double limit, const char* unit, double goal) {
    Result r;
    r.station = amount(station, unit);
    r.limit = amount(limit, unit);
    r.ratio = limit > 0 ? station / limit : 0;
    r.goal = goal;
    r.met = r.ratio <= goal;
    return r;
}

// The names of a folder, read once, as the limit of a listing.
std::size_t readNames(const QString& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(QFile::encodeName(folder).constData())) {
        while (const dirent* entry = readdir(dir))
            names.emplace_back(entry->d_name);
        closedir(dir);
    }
    return names.size();
}

// The names `ls` lists in a folder, as a picker at a shell would see them.
std::size_t namesByLs(const QString& folder) {
    QProcess ls;
    ls.start(QStringLiteral("ls"), {QStringLiteral("-a"), folder});
    if (!ls.waitForFinished(60000) || ls.exitCode() != 0)
        return 0;
    return std::size_t(ls.readAllStandardOutput().count('\n'));
}

// The bytes written to a new file with one write and one flush.
bool writeOnce(const QString& path, const QByteArray& bytes) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok =
        ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

QString valueOf(const QByteArray& line, const char* key) {
    for (const QByteArray& part : line.trimmed().split(' '))
        if (part.startsWith(QByteArray(key) + '='))
            return QString::fromLatin1(part.mid(qstrlen(key) + 1));
    return {};
}

class Bench {
public:
    explicit Bench(const Sizes& sizes) : sizes_(sizes) {}
    // Leaves the data in place for a closer look, and says where.
    QString keep() {
        dir_.setAutoRemove(false);
        return dir_.path();
    }

    bool prepare(QString* error);

    std::optional<Result> importRow(QString* error);
    std::optional<Result> scanRow(QString* error);
    std::optional<Result> queueRow(QString* error);
    std::optional<Result> shareQueueRow(QString* error);
    std::optional<Result> returnFileRow(QString* error);
    std::optional<Result> startupRow(QString* error);
    std::optional<Result> memoryRow(QString* error);
    std::optional<Result> hostWaitRow(QString* error);

private:
    QString folder(const QString& name) const { return dir_.path() + u'/' + name + u'/'; }
    bool stationWithOrder(const QString& name, int lines, qint32 orderNumber, GeneratedOrder& order,
                          QString* error);
    bool importOrder(const QString& stationFolder, const GeneratedOrder& order, QString* error);
    std::optional<Result> listingRow(const QString& host, int pairs,
                                     const std::function<std::size_t(const QString&)>& limit,
                                     QString* error);
    std::optional<QByteArray> startShown(const QStringList& args, double* ms, QString* error);
    QString pendingBase(qint32 orderNumber) const {
        return pairBaseName(orderNumber, 1, 1, QStringLiteral("2")) + QStringLiteral("_USER00011");
    }

    Sizes sizes_;
    QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/tarvo-bench-XXXXXX")};
    QString template_;
    QString hostPath_;
};

bool Bench::prepare(QString* error) {
    if (!dir_.isValid()) {
        *error = QStringLiteral("cannot create a temporary folder: ") + dir_.errorString();
        return false;
    }
    template_ = folder(QStringLiteral("template"));
    hostPath_ = folder(QStringLiteral("host"));
    return writeQueue(hostPath_, 0, error) && makeStationFolder(template_, hostPath_, error);
}

// The station's state for an import of the claimed pair, as the claim sets it.
bool Bench::importOrder(const QString& stationFolder, const GeneratedOrder& order, QString* error) {
    StationState state;
    state.appPath = stationFolder;
    state.dbPath = stationFolder + QStringLiteral("tarvo.mdb");
    state.orderPartNumber = 1;
    state.orderPartCount = 1;
    state.pickArea = QStringLiteral("2");
    state.userNumber = 11;
    MainFields fields;
    AutoPrompt prompt;
    Dialogs dialogs(state, prompt);
    if (host::loadOrderDetail(state, fields, dialogs, order.orderFile, order.indexFile))
        return true;
    *error = prompt.boxes.join(u'\n');
    return false;
}

bool Bench::stationWithOrder(const QString& name, int lines, qint32 orderNumber,
                             GeneratedOrder& order, QString* error) {
    const QString station = folder(name);
    return copyStationFolder(template_, station, error) &&
           writeOrder(station, pendingBase(orderNumber), orderNumber, lines, order, error) &&
           importOrder(station, order, error);
}

std::optional<Result> Bench::importRow(QString* error) {
    GeneratedOrder order;
    const QString files = folder(QStringLiteral("import"));
    if (!QDir().mkpath(files) ||
        !writeOrder(files, pendingBase(300300), 300300, sizes_.importLines, order, error))
        return std::nullopt;
    const OrderRows rows = readOrderRows(order.orderFile, order.indexFile);
    const QString station = folder(QStringLiteral("import-station"));
    const QString bare = folder(QStringLiteral("import-bare"));
    std::vector<double> stationMs, limitMs;
    for (int run = 0; run < sizes_.runs; ++run) {
        if (!copyStationFolder(template_, station, error) ||
            !copyStationFolder(template_, bare, error))
            return std::nullopt;
        bool imported = false;
        stationMs.push_back(millis([&] { imported = importOrder(station, order, error); }));
        bool inserted = false;
        QString bareError;
        limitMs.push_back(millis([&] {
            BareDatabase db(bare + QStringLiteral("tarvo.mdb"));
            inserted = db.import(rows);
            bareError = QString::fromStdString(db.error());
        }));
        if (!imported)
            return std::nullopt;
        if (!inserted || rows.lines.size() != std::size_t(sizes_.importLines)) {
            *error = QStringLiteral("bare import: ") + bareError;
            return std::nullopt;
        }
    }
    return compare(median(stationMs), median(limitMs), "ms", 1.5);
}

std::optional<Result> Bench::scanRow(QString* error) {
    GeneratedOrder order;
    if (!stationWithOrder(QStringLiteral("scan"), sizes_.scanLines, 400400, order, error))
        return std::nullopt;
    const QString station = folder(QStringLiteral("scan"));
    const QString bare = folder(QStringLiteral("scan-bare"));
    if (!copyStationFolder(station, bare, error))
        return std::nullopt;

    AutoPrompt prompt;
    device::SilentCue sound;
    ui::TarvoMain screen(prompt, sound);
    screen.startUp(station);
    screen.show();
    QCoreApplication::processEvents();
    auto* entry = screen.findChild<QLineEdit*>(QStringLiteral("txtEnterItem"));
    auto* go = screen.findChild<QPushButton*>(QStringLiteral("Command13"));
    if (screen.station().lines.rowCount() == 0 || !entry || !go) {
        *error = QStringLiteral("the pending order was not resumed: ") + prompt.boxes.join(u'\n');
        return std::nullopt;
    }
    // Distinct lines in a random order, each scanned once by its case code.
    QList<int> lines(sizes_.scanLines);
    std::iota(lines.begin(), lines.end(), 0);
    std::shuffle(lines.begin(), lines.end(), QRandomGenerator(2024));
    lines.resize(sizes_.scans);
    BareDatabase db(bare + QStringLiteral("tarvo.mdb"));
    std::vector<double> stationMs, limitMs;
    int confirmed = 0;
    for (int line : lines) {
        const QString code = order.caseCodes[line];
        confirmed += (line + 1) % 5 != 0;
        stationMs.push_back(millis([&] {
            entry->setText(code);
            go->click();
            QCoreApplication::processEvents();
        }));
        bool scanned = false;
        limitMs.push_back(millis([&] { scanned = db.scan(code.toLongLong(), 400400); }));
        if (!scanned) {
            *error = QStringLiteral("bare scan: ") + QString::fromStdString(db.error());
            return std::nullopt;
        }
    }
    auto check = store::Database::open(station + QStringLiteral("tarvo.mdb"));
    const auto rows =
        check ? check->select(QStringLiteral("SELECT count(*) FROM Order_Detail WHERE Confirmed=1"))
              : std::nullopt;
    if (!prompt.boxes.isEmpty() || !rows || rows->front().value(0).toInt() != confirmed) {
        *error = QStringLiteral("the scans did not confirm the %1 lines expected. %2")
                     .arg(confirmed)
                     .arg(prompt.boxes.join(u'\n'));
        return std::nullopt;
    }
    Result r = compare(median(stationMs), median(limitMs), "ms", 2);
    const double p99 = percentile(stationMs, 0.99);
    r.beyond = QStringLiteral("99th percentile %1 (goal under 30 ms)").arg(amount(p99, "ms"));
    r.met = r.met && p99 < 30;
    return r;
}

std::optional<Result> Bench::queueRow(QString* error) {
    const QString host = folder(QStringLiteral("queue-host"));
    if (!writeQueue(host, sizes_.queuePairs, error))
        return std::nullopt;
    return listingRow(host, sizes_.queuePairs, readNames, error);
}

std::optional<Result> Bench::shareQueueRow(QString* error) {
    const QString host = qEnvironmentVariable("TARVO_SHARE") + QStringLiteral("/bench-queue/");
    QDir(host).removeRecursively();
    if (!writeQueue(host, sizes_.shareQueuePairs, error))
        return std::nullopt;
    auto result = listingRow(host, sizes_.shareQueuePairs, namesByLs, error);
    QDir(host).removeRecursively();
    return result;
}

// OrderQueue::listOrders of a queue of `pairs` order pairs in four sections,
// beside the limit's listing of the same OUT folder.
std::optional<Result> Bench::listingRow(const QString& host, int pairs,
                                        const std::function<std::size_t(const QString&)>& limit,
                                        QString* error) {
    const QString station = folder(QStringLiteral("queue"));
    QDir(station).removeRecursively();
    if (!copyStationFolder(template_, station, error))
        return std::nullopt;
    AutoPrompt prompt;
    device::SilentCue sound;
    ui::TarvoMain screen(prompt, sound);
    screen.startUp(station);
    screen.state().hostPath = host;
    screen.show();
    QCoreApplication::processEvents();
    OrderQueue queue(screen.station(), screen);
    std::vector<double> stationMs, limitMs;
    for (int run = 0; run < sizes_.runs; ++run) {
        stationMs.push_back(millis([&] {
            queue.listOrders();
            QCoreApplication::processEvents();
        }));
        std::size_t names = 0;
        limitMs.push_back(millis([&] { names = limit(host + QStringLiteral("OUT")); }));
        if (queue.files().size() != pairs / 4 || queue.selectedOrderFile().isEmpty() ||
            names != std::size_t(2 * pairs + 2)) {
            *error = QStringLiteral("the listing shows %1 orders, not %2 (%3 names). %4")
                         .arg(queue.files().size())
                         .arg(pairs / 4)
                         .arg(names)
                         .arg(prompt.boxes.join(u'\n'));
            return std::nullopt;
        }
        screen.hideQueue();
    }
    return compare(median(stationMs), median(limitMs), "ms", 3);
}

std::optional<Result> Bench::returnFileRow(QString* error) {
    GeneratedOrder order;
    if (!stationWithOrder(QStringLiteral("return"), sizes_.returnLines, 500500, order, error))
        return std::nullopt;
    const QString station = folder(QStringLiteral("return"));
    AutoPrompt prompt;
    device::SilentCue sound;
    ui::TarvoMain screen(prompt, sound);
    screen.startUp(station);
    const QString pending = pendingBase(500500) + QStringLiteral(".PND");
    const QString rtn = pendingBase(500500) + QStringLiteral(".RTN");
    const QString copy = station + QStringLiteral("bare.RTN");
    std::vector<double> stationMs, limitMs;
    for (int run = 0; run < sizes_.runs; ++run) {
        bool written = false;
        Failure failure;
        stationMs.push_back(
            millis([&] { written = writeReturnFile(screen.station(), pending, rtn, failure); }));
        QFile file(station + rtn);
        if (!written || !file.open(QIODevice::ReadOnly)) {
            *error = failure.text();
            return std::nullopt;
        }
        const QByteArray bytes = file.readAll();
        if (bytes.count('\n') != sizes_.returnLines + 3) {
            *error = QStringLiteral("the return file has %1 lines").arg(bytes.count('\n'));
            return std::nullopt;
        }
        QFile::remove(copy);
        bool copied = false;
        limitMs.push_back(millis([&] { copied = writeOnce(copy, bytes); }));
        if (!copied) {
            *error = QStringLiteral("cannot write ") + copy;
            return std::nullopt;
        }
    }
    return compare(median(stationMs), median(limitMs), "ms", 2);
}

// Starts a helper program of the bench and waits for its "shown" line; *ms
// is the time from the start to the line.
std::optional<QByteArray> Bench::startShown(const QStringList& args, double* ms, QString* error) {
    QProcess process;
    const QString program = QCoreApplication::applicationDirPath() + u'/' + args.first();
    QByteArray line;
    *ms = millis([&] {
        process.start(program, args.mid(1));
        while (!process.canReadLine() && process.waitForReadyRead(120000)) {
        }
        line = process.readLine();
    });
    process.waitForFinished(60000);
    if (!line.startsWith("shown")) {
        *error = args.first() + QStringLiteral(" did not show its window: ") +
                 QString::fromLocal8Bit(process.readAllStandardError());
        return std::nullopt;
    }
    return line;
}

std::optional<Result> Bench::startupRow(QString* error) {
    GeneratedOrder order;
    if (!stationWithOrder(QStringLiteral("startup"), sizes_.startupLines, 600600, order, error))
        return std::nullopt;
    const QString station = folder(QStringLiteral("startup"));
    std::vector<double> stationMs, limitMs;
    for (int run = 0; run < sizes_.runs; ++run) {
        double ms = 0;
        const auto shown = startShown({QStringLiteral("tarvo-bench-station"), station}, &ms, error);
        if (!shown)
            return std::nullopt;
        if (valueOf(*shown, "order") != u"600600" || valueOf(*shown, "rows").toInt() == 0) {
            *error =
                QStringLiteral("the pending order was not resumed: ") + QString(*shown).trimmed();
            return std::nullopt;
        }
        stationMs.push_back(ms);
        if (!startShown({QStringLiteral("tarvo-bench-window")}, &ms, error))
            return std::nullopt;
        limitMs.push_back(ms);
    }
    return compare(median(stationMs), median(limitMs), "ms", 1.5);
}

std::optional<Result> Bench::memoryRow(QString* error) {
    GeneratedOrder order;
    const QString files = folder(QStringLiteral("memory-files"));
    const QString station = folder(QStringLiteral("memory"));
    if (!QDir().mkpath(files) ||
        !writeOrder(files, pendingBase(700700), 700700, sizes_.memoryLines, order, error))
        return std::nullopt;
    std::vector<double> loadedMb, emptyMb;
    for (int run = 0; run < std::min(sizes_.runs, 3); ++run) {
        double ms = 0;
        if (!copyStationFolder(template_, station, error))
            return std::nullopt;
        const auto loaded = startShown({QStringLiteral("tarvo-bench-station"), station,
                                        QStringLiteral("--load"), order.orderFile, order.indexFile},
                                       &ms, error);
        if (!loaded)
            return std::nullopt;
        if (valueOf(*loaded, "order") != u"700700" || valueOf(*loaded, "rows").toInt() == 0) {
            *error = QStringLiteral("the order was not loaded: ") + QString(*loaded).trimmed();
            return std::nullopt;
        }
        loadedMb.push_back(valueOf(*loaded, "rss").toDouble() / 1024);
        if (!copyStationFolder(template_, station, error))
            return std::nullopt;
        const auto empty = startShown({QStringLiteral("tarvo-bench-station"), station}, &ms, error);
        if (!empty)
            return std::nullopt;
        emptyMb.push_back(valueOf(*empty, "rss").toDouble() / 1024);
    }
    const double with = median(loadedMb);
    const double without = median(emptyMb);
    Result r = compare(with, without, "MB", without > 0 ? (without + 30) / without : 0);
    r.beyond = QStringLiteral("%1 over the empty station (goal under 30 MB)")
                   .arg(amount(with - without, "MB"));
    r.met = with - without < 30;
    return r;
}

std::optional<Result> Bench::hostWaitRow(QString* error) {
    const int late = 200;
    const auto stall =
        measureHostStall(folder(QStringLiteral("host-wait")), sizes_.scanLines, late, error);
    if (!stall)
        return std::nullopt;
    Result r;
    r.station = QStringLiteral("longest stall ") + amount(stall->longestMs, "ms");
    r.limit = QStringLiteral("claim of %1 with %2 host calls each %3 ms late")
                  .arg(amount(stall->claimMs / 1000, "s"))
                  .arg(stall->hostCalls)
                  .arg(late);
    r.ratio = stall->longestMs / 100;
    r.goal = 1;
    r.met = stall->longestMs < 100;
    return r;
}

void print(const QString& text) {
    std::fputs(qPrintable(text + u'\n'), stdout);
    std::fflush(stdout);
}

QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).section(u' ', 0, 2);
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool quick = args.contains(QStringLiteral("--quick"));
    QStringList only;
    if (const qsizetype at = args.indexOf(QStringLiteral("--only"));
        at >= 0 && at + 1 < args.size())
        only = args[at + 1].split(u',');

    Sizes sizes = quick ? quickSizes : fullSizes;
    if (const qsizetype at = args.indexOf(QStringLiteral("--runs"));
        at >= 0 && at + 1 < args.size())
        sizes.runs = std::max(1, args[at + 1].toInt());
    if (const qsizetype at = args.indexOf(QStringLiteral("--scans"));
        at >= 0 && at + 1 < args.size())
        sizes.scans = std::clamp(args[at + 1].toInt(), 1, sizes.scanLines);
    Bench bench(sizes);
    using Row = std::optional<Result> (Bench::*)(QString*);
    const QList<QPair<QString, Row>> rows = {
        {QStringLiteral("import"), &Bench::importRow},
        {QStringLiteral("scan"), &Bench::scanRow},
        {QStringLiteral("queue"), &Bench::queueRow},
        {QStringLiteral("queue on share"), &Bench::shareQueueRow},
        {QStringLiteral("return file"), &Bench::returnFileRow},
        {QStringLiteral("start-up"), &Bench::startupRow},
        {QStringLiteral("memory"), &Bench::memoryRow},
        {QStringLiteral("host wait"), &Bench::hostWaitRow},
    };
    print(QStringLiteral("cores: %1, load average at start: %2%3")
              .arg(QThread::idealThreadCount())
              .arg(loadAverage(),
                   quick ? QStringLiteral(" (quick mode: small data, one run)") : QString()));
    if (args.contains(QStringLiteral("--keep")))
        print(QStringLiteral("data kept in ") + bench.keep());
    QString error;
    if (!bench.prepare(&error)) {
        print(QStringLiteral("failed: ") + error);
        return 1;
    }
    int met = 0;
    int run = 0;
    bool failed = false;
    for (const auto& [name, row] : rows) {
        if (!only.isEmpty() && !only.contains(name))
            continue;
        if (row == &Bench::shareQueueRow && qEnvironmentVariableIsEmpty("TARVO_SHARE")) {
            print(name + QStringLiteral(": not run: no SMB share (TARVO_SHARE); scripts/bench "
                                        "mounts one where the machine can"));
            continue;
        }
        ++run;
        error.clear();
        const std::optional<Result> r = (bench.*row)(&error);
        if (!r) {
            print(name + QStringLiteral(": failed: ") + error);
            failed = true;
            continue;
        }
        met += r->met;
        print(QStringLiteral("%1: station %2, limit %3, ratio %4 x (goal %5 x)%6")
                  .arg(name, r->station, r->limit, QString::number(r->ratio, 'f', 2),
                       QString::number(r->goal, 'g', 3),
                       r->beyond.isEmpty() ? QString() : QStringLiteral(", ") + r->beyond));
    }
    print(QStringLiteral("goals met: %1 of %2").arg(met).arg(run));
    return failed ? 1 : 0;
}
