// tarvo-bench [--quick] [--runs N] [--scans N] [--only ROW[,ROW...]] [--keep]
//
// Times the station's own code paths on large generated data and, in the
// same run, the limit each one cannot beat, and prints one line per row with
// their ratio and the goal:
//   import       host::importOrder beside the same rows inserted with the
//                SQLite C API, prepared statements, one transaction
//   scan         a scan typed into the main screen and GO, with the write and
//                the redrawn screen, beside the bare SQL of the same scan
//   scan as felt the main screen driven by posted key events, as a scanner
//                types: the time from a code's first key to the screen
//                having painted the scan, on three sizes of order, and codes
//                typed ahead of the scans, none of which may be lost; on the
//                largest order also the time from each Enter to the paint,
//                its slowest (not a percentile) and its 99th percentile
//   queue        OrderQueue::listOrders for one section beside one readdir
//   queue on share
//                the same on the SMB share named by TARVO_SHARE, beside `ls`
//                of the same folder on the same mount; run only with a share
//                (scripts/bench starts one when the machine can)
//   host status  the supervisor's tarvo-host-status on a host folder of
//                waiting pairs, claims and return files, beside `ls -f` of
//                its three folders
//   return file  writeReturnFile beside the SQLite C API reading the same
//                columns in line order, formatting the same bytes and
//                writing them with one write and one flush
//   start-up     the station program to its first paint, resuming an order,
//                beside a bare Qt window holding the same kinds and number
//                of controls
//   memory       peak resident memory with an order loaded beside none
//   growth ...   import, scan, return file and memory at three sizes of
//                order, with the exponent of the growth between the sizes
//   host wait    the longest stall of the main screen's event loop from
//                "Get Order" through "ACCEPT" and the second after it, as
//                the screen paints the order: an order from a host whose
//                every file call answers 200 ms late, and the largest order
//                of "scan as felt" from a prompt host, whose import is then
//                the long part (goal under 100 ms: the screen keeps painting)
// --quick uses small data and one run, only to show that every row still
// works. The data lives in a temporary folder under TMPDIR (or /tmp): put
// TMPDIR on the disk the stations use to measure that disk.

#include "bare_sqlite.h"
#include "bench_data.h"
#include "figures.h"
#include "host/order_file.h"
#include "host_stall.h"
#include "main_screen.h"
#include "scanner_keys.h"
#include "station/order_completion.h"
#include "station/order_queue.h"
#include "store/session.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace tarvo;
using namespace tarvo::bench;

namespace {

// The benchmark's own figures, not the station's result type.
using tarvo::bench::Result;

struct Sizes {
    int importLines;
    int scanLines;
    int scans;
    int queuePairs;
    int shareQueuePairs;
    int statusPairs; // the host status: waiting pairs, claimed pairs and return files
    int statusClaims;
    int statusReturns;
    int returnLines;
    int startupLines;
    int memoryLines;
    int runs;
    QList<int> feltLines; // the orders of the felt scan; the goal holds for the last
    int feltScans;
    int typedAhead; // codes typed ahead of the scans, per order
    QList<int> growthLines;
    int growthScans;
    int growthRuns;
};
const Sizes fullSizes{.importLines = 10000,
                      .scanLines = 5000,
                      .scans = 2000,
                      .queuePairs = 20000,
                      .shareQueuePairs = 2000,
                      .statusPairs = 20000,
                      .statusClaims = 2000,
                      .statusReturns = 2000,
                      .returnLines = 10000,
                      .startupLines = 5000,
                      .memoryLines = 10000,
                      .runs = 7,
                      .feltLines = {500, 5000, 50000},
                      .feltScans = 1000,
                      .typedAhead = 200,
                      .growthLines = {1000, 10000, 100000},
                      .growthScans = 300,
                      .growthRuns = 3};
const Sizes quickSizes{.importLines = 120,
                       .scanLines = 60,
                       .scans = 20,
                       .queuePairs = 40,
                       .shareQueuePairs = 40,
                       .statusPairs = 40,
                       .statusClaims = 4,
                       .statusReturns = 4,
                       .returnLines = 120,
                       .startupLines = 60,
                       .memoryLines = 120,
                       .runs = 1,
                       .feltLines = {100, 1000},
                       .feltScans = 20,
                       .typedAhead = 10,
                       .growthLines = {100, 1000},
                       .growthScans = 20,
                       .growthRuns = 1};

constexpr double feltGoalMs = 16; // one frame at 60 Hz
constexpr double feltEnterP99GoalMs = 8;
constexpr double linearGrowth = 1.1;
constexpr double flatGrowth = 0.1;
constexpr double memoryGrowth = 1.05; // linear, with room for the noise of small figures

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

// What `ls -f` lists in folders, unsorted, as the file system gives them;
// `ms` is given the time from its start to its end, its output read as it
// goes, as the station's programs are timed.
QByteArray lsUnsorted(const QStringList& folders, double* ms) {
    QProcess ls;
    bool done = false;
    *ms = millis([&] {
        ls.start(QStringLiteral("ls"), QStringList{QStringLiteral("-f")} + folders);
        done = ls.waitForFinished(60000);
    });
    return done && ls.exitCode() == 0 ? ls.readAllStandardOutput() : QByteArray();
}

// The names in what `ls -f` listed.
std::size_t namesListed(const QByteArray& listed) {
    std::size_t names = 0;
    for (const QByteArray& line : listed.split('\n'))
        names += !line.isEmpty() && !line.endsWith(':'); // not a folder's heading
    return names;
}

// A bare listing of the host's folders with one look at each file whose
// time the host status shows: every name but the index files'. The number
// of files looked at.
std::size_t listAndLook(const QString& host) {
    std::size_t looked = 0;
    for (const char* folder : {"OUT", "PND", "RTN"}) {
        const QByteArray path = QFile::encodeName(host + QLatin1String(folder));
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* dir = fd < 0 ? nullptr : fdopendir(::dup(fd));
        while (const dirent* entry = dir ? readdir(dir) : nullptr) {
            const std::string_view name(entry->d_name);
            struct stat info;
            if (name != "." && name != ".." && !name.ends_with(".IDX") &&
                ::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0)
                ++looked;
        }
        if (dir)
            closedir(dir);
        if (fd >= 0)
            ::close(fd);
    }
    return looked;
}

// The bytes written to a new file with one write and one flush.
bool writeOnce(const QString& path, const std::string& bytes) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok =
        ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString valueOf(const QByteArray& line, const char* key) {
    for (const QByteArray& part : line.trimmed().split(' '))
        if (part.startsWith(QByteArray(key) + '='))
            return QString::fromLatin1(part.mid(qstrlen(key) + 1));
    return {};
}

// Copies every file of a folder into another, which it makes.
bool copyFiles(const QString& from, const QString& to, QString* error) {
    QDir(to).removeRecursively();
    if (!QDir().mkpath(to)) {
        *error = QStringLiteral("cannot create ") + to;
        return false;
    }
    for (const QString& name : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(from + name, to + name)) {
            *error = QStringLiteral("cannot copy ") + from + name;
            return false;
        }
    return true;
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

    std::optional<bench::Result> importRow(QString* error);
    std::optional<bench::Result> scanRow(QString* error);
    std::optional<bench::Result> feltScanRow(QString* error);
    std::optional<bench::Result> queueRow(QString* error);
    std::optional<bench::Result> shareQueueRow(QString* error);
    std::optional<bench::Result> hostStatusRow(QString* error);
    std::optional<bench::Result> returnFileRow(QString* error);
    std::optional<bench::Result> startupRow(QString* error);
    std::optional<bench::Result> memoryRow(QString* error);
    std::optional<bench::Result> hostWaitRow(QString* error);
    std::optional<bench::Result> importGrowthRow(QString* error);
    std::optional<bench::Result> scanGrowthRow(QString* error);
    std::optional<bench::Result> returnGrowthRow(QString* error);
    std::optional<bench::Result> memoryGrowthRow(QString* error);

private:
    // The felt scans of one order: the time of each, and the scans whose
    // grid was painted.
    struct FeltScans {
        std::vector<ScannerKeys::Felt> scans;
        int gridPaints = 0;
    };

    QString folder(const QString& name) const { return dir_.path() + u'/' + name + u'/'; }
    const GeneratedOrder* orderFiles(int lines, qint32 orderNumber, QString* error);
    QString stationWithOrder(const QString& name, int lines, qint32 orderNumber,
                             GeneratedOrder& order, QString* error);
    bool importOrder(const QString& stationFolder, const GeneratedOrder& order, QString* error);
    std::optional<Timing> timeImport(int lines, int runs, QString* error);
    std::optional<Timing> timeScans(int lines, int scans, QString* error);
    std::optional<FeltScans> feltScans(int lines, QString* error);
    std::optional<Timing> timeReturnFile(int lines, int runs, QString* error);
    std::optional<Timing> measureMemory(int lines, int runs, QString* error);
    std::optional<bench::Result> growthRow(const std::function<std::optional<Timing>(int)>& figure,
                                           const char* unit, const char* limitName, double goal);
    std::optional<bench::Result> listingRow(const QString& host, int pairs,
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
    QMap<QPair<int, qint32>, GeneratedOrder> orders_; // generated once per size and number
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
    store::Session session(stationFolder + QStringLiteral("tarvo.mdb"));
    const auto imported = host::importOrder(session, {1, 1, QStringLiteral("2"), 11},
                                            order.orderFile, order.indexFile);
    if (imported)
        return true;
    *error = QStringLiteral("Load Order ") + QString::number(imported.failure().number) +
             QStringLiteral("|File Loading Order File\r\n\r\n") + imported.failure().description;
    return false;
}

// The pair of an order of this size and number, written once into a folder
// of its own.
const GeneratedOrder* Bench::orderFiles(int lines, qint32 orderNumber, QString* error) {
    const auto key = qMakePair(lines, orderNumber);
    if (!orders_.contains(key)) {
        const QString files = folder(QStringLiteral("order-%1-%2").arg(orderNumber).arg(lines));
        GeneratedOrder order;
        if (!QDir().mkpath(files) ||
            !writeOrder(files, pendingBase(orderNumber), orderNumber, lines, order, error))
            return nullptr;
        orders_.insert(key, order);
    }
    return &orders_[key];
}

// A station folder holding the order as a claim leaves it: the pair in the
// folder, its lines in the store. Imported once per order; later stations
// get a copy of the first. Returns the station's folder, empty on failure.
QString Bench::stationWithOrder(const QString& name, int lines, qint32 orderNumber,
                                GeneratedOrder& order, QString* error) {
    const QString station = folder(name);
    const QString loaded = folder(QStringLiteral("loaded-%1-%2").arg(orderNumber).arg(lines));
    const GeneratedOrder* files = orderFiles(lines, orderNumber, error);
    if (!files)
        return {};
    order = *files;
    order.orderFile = station + QFileInfo(files->orderFile).fileName();
    order.indexFile = station + QFileInfo(files->indexFile).fileName();
    if (!QDir(loaded).exists()) {
        GeneratedOrder inLoaded = order;
        inLoaded.orderFile = loaded + QFileInfo(files->orderFile).fileName();
        inLoaded.indexFile = loaded + QFileInfo(files->indexFile).fileName();
        if (!copyStationFolder(template_, loaded, error) ||
            !QFile::copy(files->orderFile, inLoaded.orderFile) ||
            !QFile::copy(files->indexFile, inLoaded.indexFile) ||
            !importOrder(loaded, inLoaded, error))
            return {};
    }
    return copyFiles(loaded, station, error) ? station : QString();
}

std::optional<Timing> Bench::timeImport(int lines, int runs, QString* error) {
    const GeneratedOrder* order = orderFiles(lines, 300300, error);
    if (!order)
        return std::nullopt;
    const OrderRows rows = readOrderRows(order->orderFile, order->indexFile);
    const QString station = folder(QStringLiteral("import-station"));
    const QString bare = folder(QStringLiteral("import-bare"));
    std::vector<double> stationMs, limitMs;
    for (int run = 0; run < runs; ++run) {
        if (!copyStationFolder(template_, station, error) ||
            !copyStationFolder(template_, bare, error))
            return std::nullopt;
        bool imported = false;
        stationMs.push_back(millis([&] { imported = importOrder(station, *order, error); }));
        bool inserted = false;
        QString bareError;
        limitMs.push_back(millis([&] {
            BareDatabase db(bare + QStringLiteral("tarvo.mdb"));
            inserted = db.import(rows);
            bareError = QString::fromStdString(db.error());
        }));
        if (!imported)
            return std::nullopt;
        if (!inserted || rows.lines.size() != std::size_t(lines)) {
            *error = QStringLiteral("bare import: ") + bareError;
            return std::nullopt;
        }
    }
    return Timing{median(stationMs), median(limitMs), 0};
}

std::optional<bench::Result> Bench::importRow(QString* error) {
    const auto t = timeImport(sizes_.importLines, sizes_.runs, error);
    return t ? std::optional(compare(t->station, t->limit, "ms", 1.5)) : std::nullopt;
}

// Scans of distinct lines typed into the main screen and GO, each beside the
// bare SQL of the same scan on a copy of the store.
std::optional<Timing> Bench::timeScans(int lines, int scans, QString* error) {
    GeneratedOrder order;
    const QString station =
        stationWithOrder(QStringLiteral("scan-%1").arg(lines), lines, 400400, order, error);
    const QString bare = folder(QStringLiteral("scan-bare-%1").arg(lines));
    if (station.isEmpty() || !copyFiles(station, bare, error))
        return std::nullopt;
    Screen screen(station);
    if (!screen.resumed()) {
        *error = QStringLiteral("the pending order was not resumed: ") + screen.boxes();
        return std::nullopt;
    }
    QList<int> scanned = shuffledLines(lines, 2024);
    scanned.resize(std::min(scans, lines));
    BareDatabase db(bare + QStringLiteral("tarvo.mdb"));
    std::vector<double> stationMs, limitMs;
    for (int line : scanned) {
        const QString code = order.caseCodes[line];
        stationMs.push_back(millis([&] {
            screen.entry->setText(code);
            screen.go->click();
            QCoreApplication::processEvents();
        }));
        bool done = false;
        limitMs.push_back(millis([&] { done = db.scan(code.toLongLong(), 400400); }));
        if (!done) {
            *error = QStringLiteral("bare scan: ") + QString::fromStdString(db.error());
            return std::nullopt;
        }
    }
    if (!screen.prompt.boxes.isEmpty()) {
        *error = screen.boxes();
        return std::nullopt;
    }
    if (!scansApplied(station, 400400, scanned, error))
        return std::nullopt;
    return Timing{median(stationMs), median(limitMs), percentile(stationMs, 0.99)};
}

std::optional<bench::Result> Bench::scanRow(QString* error) {
    const auto t = timeScans(sizes_.scanLines, sizes_.scans, error);
    if (!t)
        return std::nullopt;
    bench::Result r = compare(t->station, t->limit, "ms", 2);
    addBeyond(
        r, QStringLiteral("99th percentile %1 (goal under 30 ms)").arg(amount(t->stationP99, "ms")),
        t->stationP99 < 30);
    return r;
}

// The felt scans on an order of this size: rounds of the lines its list
// shows, in a random order, the lines opened again between rounds; then codes typed ahead,
// each posted while the scan before it is handled. The store must hold
// every scan of each round.
std::optional<Bench::FeltScans> Bench::feltScans(int lines, QString* error) {
    constexpr qint32 orderNumber = 800800;
    GeneratedOrder order;
    const QString station =
        stationWithOrder(QStringLiteral("felt-%1").arg(lines), lines, orderNumber, order, error);
    if (station.isEmpty())
        return std::nullopt;
    Screen screen(station);
    auto* grid = screen.main.findChild<QWidget*>(QStringLiteral("DBGrid1"));
    auto* detail = screen.main.findChild<QWidget*>(QStringLiteral("Frame3"));
    if (!screen.resumed() || !grid || !detail) {
        *error = QStringLiteral("the pending order was not resumed: ") + screen.boxes();
        return std::nullopt;
    }
    ScannerKeys scanner(&screen.main, screen.entry, grid, detail);
    const QList<int> shuffled = shuffledShownLines(screen, 2025);
    FeltScans felt;
    QList<int> round;
    auto endRound = [&] {
        const bool ok =
            scansApplied(station, orderNumber, round, error) && reopenLines(screen, orderNumber);
        round.clear();
        return ok;
    };
    while (int(felt.scans.size()) < sizes_.feltScans) {
        if (round.size() == shuffled.size() && !endRound())
            return std::nullopt;
        const int line = shuffled[round.size()];
        const auto scan = scanner.typeAndWait(order.caseCodes[line]);
        if (!scan) {
            *error = QStringLiteral("the screen did not show the scan of line %1 of %2. %3")
                         .arg(line + 1)
                         .arg(lines)
                         .arg(screen.boxes() + screen.prompt.messages.join(u'\n'));
            return std::nullopt;
        }
        felt.scans.push_back(*scan);
        round << line;
    }
    if (!endRound())
        return std::nullopt;
    felt.gridPaints = scanner.gridPaints();
    round = shuffled.mid(0, sizes_.typedAhead);
    QStringList codes;
    for (int line : round)
        codes << order.caseCodes[line];
    if (!scanner.typeAhead(codes)) {
        *error = QStringLiteral("the codes typed ahead were not all handled");
        return std::nullopt;
    }
    if (!scansApplied(station, orderNumber, round, error))
        return std::nullopt;
    if (!screen.prompt.boxes.isEmpty()) {
        *error = screen.boxes();
        return std::nullopt;
    }
    return felt;
}

// "median 4.1 ms, 99th percentile ..., the slowest 1 % ...": the felt times
// of one order, with the parts of the slowest hundredth on average, to show
// where their time goes.
QString feltSummary(std::vector<ScannerKeys::Felt> scans) {
    std::sort(scans.begin(), scans.end(),
              [](const auto& a, const auto& b) { return a.total < b.total; });
    std::vector<double> totals;
    for (const auto& scan : scans)
        totals.push_back(scan.total);
    ScannerKeys::Felt slow;
    const std::size_t first = std::min(scans.size() - 1, scans.size() * 99 / 100);
    for (std::size_t i = first; i < scans.size(); ++i) {
        slow.keys += scans[i].keys / double(scans.size() - first);
        slow.handling += scans[i].handling / double(scans.size() - first);
        slow.painting += scans[i].painting / double(scans.size() - first);
    }
    return QStringLiteral("median %1, 99th percentile %2, slowest %3; the slowest 1 %: keys %4, "
                          "scan handled %5, painted %6")
        .arg(amount(median(totals), "ms"), amount(percentile(totals, 0.99), "ms"),
             amount(totals.back(), "ms"), amount(slow.keys, "ms"), amount(slow.handling, "ms"),
             amount(slow.painting, "ms"));
}

std::optional<bench::Result> Bench::feltScanRow(QString* error) {
    bench::Result r{{}, true, {}};
    double lastP99 = 0;
    std::vector<double> fromEnter; // of the last order, sorted
    for (int lines : sizes_.feltLines) {
        const auto felt = feltScans(lines, error);
        if (!felt)
            return std::nullopt;
        std::vector<double> totals;
        fromEnter.clear();
        for (const auto& scan : felt->scans) {
            totals.push_back(scan.total);
            fromEnter.push_back(scan.total - scan.keys);
        }
        std::sort(fromEnter.begin(), fromEnter.end());
        lastP99 = percentile(totals, 0.99);
        r.details << QStringLiteral("%1 lines: %2; grid painted in %3 of %4 scans")
                         .arg(lines)
                         .arg(feltSummary(felt->scans))
                         .arg(felt->gridPaints)
                         .arg(felt->scans.size());
    }
    r.met = lastP99 < feltGoalMs;
    r.text = QStringLiteral("from a code's first key to the screen painted, 99th percentile %1 "
                            "at %2 lines (goal under %3 ms); %4 codes typed ahead on each order, "
                            "none lost")
                 .arg(amount(lastP99, "ms"))
                 .arg(sizes_.feltLines.last())
                 .arg(feltGoalMs)
                 .arg(sizes_.typedAhead);
    // Every scan, not a share of them: the slowest is the one a picker
    // waits for.
    const double enterP99 = percentile(fromEnter, 0.99);
    addBeyond(r,
              QStringLiteral("from the Enter to the screen painted at %1 lines, the slowest %2 "
                             "(goal under %3 ms), 99th percentile %4 (goal under %5 ms)")
                  .arg(sizes_.feltLines.last())
                  .arg(amount(fromEnter.back(), "ms"))
                  .arg(feltGoalMs)
                  .arg(amount(enterP99, "ms"))
                  .arg(feltEnterP99GoalMs),
              fromEnter.back() < feltGoalMs && enterP99 < feltEnterP99GoalMs);
    return r;
}

std::optional<bench::Result> Bench::queueRow(QString* error) {
    const QString host = folder(QStringLiteral("queue-host"));
    if (!writeQueue(host, sizes_.queuePairs, error))
        return std::nullopt;
    return listingRow(host, sizes_.queuePairs, readNames, error);
}

std::optional<bench::Result> Bench::shareQueueRow(QString* error) {
    const QString host = qEnvironmentVariable("TARVO_SHARE") + QStringLiteral("/bench-queue/");
    QDir(host).removeRecursively();
    if (!writeQueue(host, sizes_.shareQueuePairs, error))
        return std::nullopt;
    auto result = listingRow(host, sizes_.shareQueuePairs, namesByLs, error);
    QDir(host).removeRecursively();
    return result;
}

// The supervisor's report of a host folder, as a process of its own, beside
// `ls -f` of its three folders; a bare listing with a look at each file
// whose time the report shows is given beside them.
std::optional<bench::Result> Bench::hostStatusRow(QString* error) {
    const QString host = folder(QStringLiteral("status-host"));
    if (!writeQueue(host, sizes_.statusPairs, error) ||
        !writeClaimsAndReturns(host, sizes_.statusClaims, sizes_.statusReturns, error))
        return std::nullopt;
    const QStringList folders = {host + QStringLiteral("OUT"), host + QStringLiteral("PND"),
                                 host + QStringLiteral("RTN")};
    const std::size_t names =
        std::size_t(2 * (sizes_.statusPairs + sizes_.statusClaims) + sizes_.statusReturns);
    const std::size_t timed =
        std::size_t(sizes_.statusPairs + sizes_.statusClaims + sizes_.statusReturns);
    const QString program =
        QCoreApplication::applicationDirPath() + QStringLiteral("/tarvo-host-status");
    const QStringList expected = {
        QStringLiteral("Order parts waiting in the queue: %1\n").arg(sizes_.statusPairs),
        QStringLiteral("Claimed orders: %1\n").arg(sizes_.statusClaims),
        QStringLiteral("Files that break the naming rules: 0\n")};
    std::vector<double> reportMs, limitMs, bareMs;
    for (int run = 0; run < sizes_.runs; ++run) {
        QProcess report;
        reportMs.push_back(millis([&] {
            report.start(program, {host});
            report.waitForFinished(120000);
        }));
        const QString text = QString::fromUtf8(report.readAllStandardOutput());
        for (const QString& line : expected)
            if (report.exitCode() != 0 || !text.contains(line)) {
                *error = QStringLiteral("the report does not say \"%1\": %2%3")
                             .arg(line.trimmed(), text.left(2000),
                                  QString::fromLocal8Bit(report.readAllStandardError()));
                return std::nullopt;
            }
        double lsMs = 0;
        const std::size_t listed = namesListed(lsUnsorted(folders, &lsMs));
        limitMs.push_back(lsMs);
        std::size_t looked = 0;
        bareMs.push_back(millis([&] { looked = listAndLook(host); }));
        if (listed != names + 6 || looked != timed) {
            *error = QStringLiteral("ls listed %1 names, not %2; %3 files looked at, not %4")
                         .arg(listed)
                         .arg(names + 6)
                         .arg(looked)
                         .arg(timed);
            return std::nullopt;
        }
    }
    bench::Result r = compare(median(reportMs), median(limitMs), "ms", 3);
    r.details << QStringLiteral("%1 files; a bare listing with a look at the %2 whose time the "
                                "report shows, in one process: %3")
                     .arg(names)
                     .arg(timed)
                     .arg(amount(median(bareMs), "ms"));
    return r;
}

// OrderQueue::listOrders of a queue of `pairs` order pairs in four sections,
// beside the limit's listing of the same OUT folder.
std::optional<bench::Result>
Bench::listingRow(const QString& host, int pairs,
                  const std::function<std::size_t(const QString&)>& limit, QString* error) {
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

// writeReturnFile beside the bare read, format and write of the same bytes;
// the two files must be equal to the byte.
std::optional<Timing> Bench::timeReturnFile(int lines, int runs, QString* error) {
    constexpr qint32 orderNumber = 500500;
    GeneratedOrder order;
    const QString station =
        stationWithOrder(QStringLiteral("return-%1").arg(lines), lines, orderNumber, order, error);
    if (station.isEmpty())
        return std::nullopt;
    Screen screen(station);
    const QString pending = pendingBase(orderNumber) + QStringLiteral(".PND");
    const QString rtn = pendingBase(orderNumber) + QStringLiteral(".RTN");
    const QString bare = station + QStringLiteral("bare.RTN");
    const std::string header = readAll(order.orderFile).split('\r').first().toStdString();
    std::vector<double> stationMs, limitMs;
    for (int run = 0; run < runs; ++run) {
        Station& at = screen.main.station();
        tarvo::Result<void> written;
        stationMs.push_back(millis([&] {
            written = host::writeReturnFile(at.storeSession(), finalizing(at.state), pending, rtn);
        }));
        if (!written) {
            *error = written.failure().text();
            return std::nullopt;
        }
        QFile::remove(bare);
        bool copied = false;
        limitMs.push_back(millis([&] {
            BareDatabase db(screen.main.state().dbPath);
            std::string bytes;
            copied = db.returnFile(orderNumber, header, bytes) && writeOnce(bare, bytes);
            *error = QString::fromStdString(db.error());
        }));
        const QByteArray bytes = readAll(station + rtn);
        if (!copied || bytes.count('\n') != lines + 3 || bytes != readAll(bare)) {
            *error = QStringLiteral("the return files differ or are cut (%1 lines). %2")
                         .arg(bytes.count('\n'))
                         .arg(*error);
            return std::nullopt;
        }
    }
    return Timing{median(stationMs), median(limitMs), 0};
}

std::optional<bench::Result> Bench::returnFileRow(QString* error) {
    const auto t = timeReturnFile(sizes_.returnLines, sizes_.runs, error);
    return t ? std::optional(compare(t->station, t->limit, "ms", 1.5)) : std::nullopt;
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

std::optional<bench::Result> Bench::startupRow(QString* error) {
    GeneratedOrder order;
    const QString station =
        stationWithOrder(QStringLiteral("startup"), sizes_.startupLines, 600600, order, error);
    if (station.isEmpty())
        return std::nullopt;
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
        const auto bare = startShown({QStringLiteral("tarvo-bench-window")}, &ms, error);
        if (!bare)
            return std::nullopt;
        if (valueOf(*bare, "kinds") != valueOf(*shown, "kinds")) {
            *error = QStringLiteral("the bare window's controls (%1) are not the main screen's "
                                    "(%2)")
                         .arg(valueOf(*bare, "kinds"), valueOf(*shown, "kinds"));
            return std::nullopt;
        }
        limitMs.push_back(ms);
    }
    return compare(median(stationMs), median(limitMs), "ms", 1.3);
}

// Peak resident memory of the station program with an order of this size
// loaded and every line of its list fetched, beside the same program on the
// empty station, in MB. stationP99 holds the milliseconds the fetching took.
std::optional<Timing> Bench::measureMemory(int lines, int runs, QString* error) {
    const GeneratedOrder* order = orderFiles(lines, 700700, error);
    const QString station = folder(QStringLiteral("memory"));
    if (!order)
        return std::nullopt;
    const QStringList load = {QStringLiteral("tarvo-bench-station"), station,
                              QStringLiteral("--load"), order->orderFile, order->indexFile};
    std::vector<double> loadedMb, emptyMb, scrollMs;
    for (int run = 0; run < std::min(runs, 3); ++run) {
        double ms = 0;
        if (!copyStationFolder(template_, station, error))
            return std::nullopt;
        const auto loaded = startShown(load, &ms, error);
        if (!loaded)
            return std::nullopt;
        if (valueOf(*loaded, "order") != u"700700" || valueOf(*loaded, "rows").toInt() == 0) {
            *error = QStringLiteral("the order was not loaded: ") + QString(*loaded).trimmed();
            return std::nullopt;
        }
        loadedMb.push_back(valueOf(*loaded, "rss").toDouble() / 1024);
        scrollMs.push_back(valueOf(*loaded, "scroll").toDouble());
        if (!copyStationFolder(template_, station, error))
            return std::nullopt;
        const auto empty = startShown({QStringLiteral("tarvo-bench-station"), station}, &ms, error);
        if (!empty)
            return std::nullopt;
        emptyMb.push_back(valueOf(*empty, "rss").toDouble() / 1024);
    }
    return Timing{median(loadedMb), median(emptyMb), median(scrollMs)};
}

std::optional<bench::Result> Bench::memoryRow(QString* error) {
    const auto m = measureMemory(sizes_.memoryLines, sizes_.runs, error);
    if (!m)
        return std::nullopt;
    bench::Result r =
        compare(m->station, m->limit, "MB", m->limit > 0 ? (m->limit + 30) / m->limit : 0);
    r.met = true;
    addBeyond(r,
              QStringLiteral("%1 over the empty station (goal under 30 MB)")
                  .arg(amount(m->station - m->limit, "MB")),
              m->station - m->limit < 30);
    r.details << QStringLiteral("the list scrolled to its end: every line it shows fetched in %1")
                     .arg(amount(m->stationP99, "ms"));
    return r;
}

std::optional<bench::Result> Bench::hostWaitRow(QString* error) {
    const int late = 200;
    const auto stall =
        measureHostStall(folder(QStringLiteral("host-wait")), sizes_.scanLines, late, error);
    if (!stall)
        return std::nullopt;
    // A long order on a prompt host: the stall is the import's, if any.
    const int longOrder = sizes_.feltLines.last();
    const auto longStall =
        measureHostStall(folder(QStringLiteral("host-wait-long")), longOrder, 0, error);
    if (!longStall)
        return std::nullopt;
    bench::Result r;
    r.met = stall->longestMs < 100;
    r.text = QStringLiteral("longest stall of the screen %1 (goal under 100 ms) during a claim of "
                            "%2, %3 host calls each %4 ms late")
                 .arg(amount(stall->longestMs, "ms"), amount(stall->claimMs / 1000, "s"))
                 .arg(stall->hostCalls)
                 .arg(late);
    addBeyond(r,
              QStringLiteral("%1 during \"Get Order\" + \"ACCEPT\" of %2 lines, claimed and "
                             "imported in %3 (goal under 100 ms)")
                  .arg(amount(longStall->longestMs, "ms"))
                  .arg(longOrder)
                  .arg(amount(longStall->claimMs / 1000, "s")),
              longStall->longestMs < 100);
    return r;
}

// One figure at each growth size, and the exponents between them.
std::optional<bench::Result>
Bench::growthRow(const std::function<std::optional<Timing>(int)>& figure, const char* unit,
                 const char* limitName, double goal) {
    std::vector<Timing> figures;
    for (int lines : sizes_.growthLines) {
        const auto f = figure(lines);
        if (!f)
            return std::nullopt;
        figures.push_back(*f);
    }
    return growthResult(sizes_.growthLines, figures, unit, limitName, goal);
}

std::optional<bench::Result> Bench::importGrowthRow(QString* error) {
    return growthRow([&](int lines) { return timeImport(lines, sizes_.growthRuns, error); }, "ms",
                     "limit", linearGrowth);
}

std::optional<bench::Result> Bench::scanGrowthRow(QString* error) {
    return growthRow([&](int lines) { return timeScans(lines, sizes_.growthScans, error); }, "ms",
                     "bare SQL", flatGrowth);
}

std::optional<bench::Result> Bench::returnGrowthRow(QString* error) {
    return growthRow([&](int lines) { return timeReturnFile(lines, sizes_.growthRuns, error); },
                     "ms", "limit", linearGrowth);
}

// The growth of the memory an order takes: the peak with it loaded and its
// list scrolled to the end, less the empty station's.
std::optional<bench::Result> Bench::memoryGrowthRow(QString* error) {
    return growthRow(
        [&](int lines) -> std::optional<Timing> {
            const auto m = measureMemory(lines, 1, error);
            if (!m)
                return std::nullopt;
            return Timing{m->station - m->limit, m->limit, 0};
        },
        "MB", "empty station", memoryGrowth);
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
    using Row = std::optional<bench::Result> (Bench::*)(QString*);
    const QList<QPair<QString, Row>> rows = {
        {QStringLiteral("import"), &Bench::importRow},
        {QStringLiteral("scan"), &Bench::scanRow},
        {QStringLiteral("scan as felt"), &Bench::feltScanRow},
        {QStringLiteral("queue"), &Bench::queueRow},
        {QStringLiteral("queue on share"), &Bench::shareQueueRow},
        {QStringLiteral("host status"), &Bench::hostStatusRow},
        {QStringLiteral("return file"), &Bench::returnFileRow},
        {QStringLiteral("start-up"), &Bench::startupRow},
        {QStringLiteral("memory"), &Bench::memoryRow},
        {QStringLiteral("growth import"), &Bench::importGrowthRow},
        {QStringLiteral("growth scan"), &Bench::scanGrowthRow},
        {QStringLiteral("growth return file"), &Bench::returnGrowthRow},
        {QStringLiteral("growth memory"), &Bench::memoryGrowthRow},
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
        const std::optional<bench::Result> r = (bench.*row)(&error);
        if (!r) {
            print(name + QStringLiteral(": failed: ") + error);
            failed = true;
            continue;
        }
        met += r->met;
        print(QStringLiteral("%1: %2").arg(name, r->text));
        for (const QString& detail : r->details)
            print(QStringLiteral("    ") + detail);
    }
    print(QStringLiteral("goals met: %1 of %2").arg(met).arg(run));
    return failed ? 1 : 0;
}
