// tarvo-host-status on a generated host folder that holds what a working
// floor leaves: claims by live and by stopped stations, returns of today and
// yesterday, an order in three parts, a claim and a write under way, a lone
// order file, a link, a stray file and a name in the host's code page.

#include "demo/host_generator.h"
#include "host/claim.h"
#include "host/claim_note.h"
#include "host/queue.h"
#include "host_status/host_status.h"
#include "host_status/status_report.h"
#include "host_status/todays_picking.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <functional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarvo;

namespace {

const QDate today(2026, 12, 15);
const QDateTime now(today, QTime(10, 30));

QDateTime at(int hour, int minute, int daysBefore = 0) {
    return QDateTime(today.addDays(-daysBefore), QTime(hour, minute));
}

void setTime(const QByteArray& path, const QDateTime& time) {
    const timespec stamp{time_t(time.toSecsSinceEpoch()), 0};
    const timespec times[2] = {stamp, stamp};
    QVERIFY2(::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW) == 0,
             path.constData());
}

// Every name under a folder with its kind, size and time, links not followed.
QStringList snapshot(const QByteArray& folder) {
    QStringList entries;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return {"cannot list " + QString::fromLocal8Bit(folder)};
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = folder + '/' + name;
        struct stat info;
        ::lstat(path.constData(), &info);
        entries << QStringLiteral("%1 %2 %3 %4.%5")
                       .arg(QString::fromLatin1(path.toHex()))
                       .arg(info.st_mode)
                       .arg(info.st_size)
                       .arg(info.st_mtim.tv_sec)
                       .arg(info.st_mtim.tv_nsec);
        if (S_ISDIR(info.st_mode))
            entries << snapshot(path);
    }
    ::closedir(dir);
    entries.sort();
    return entries;
}

class GeneratedHost {
public:
    GeneratedHost() {
        QDir(dir_.path()).mkpath("app");
        tools::HostOptions options;
        options.orders = 6;
        options.date = today;
        QString error;
        queue_ = tools::generateHost(host(), options, &error);
        if (!error.isEmpty())
            qFatal("%s", qPrintable(error));
    }

    // Names in the host's code page are beyond QDir, which removes by decoded names.
    ~GeneratedHost() {
        ::nftw(
            QFile::encodeName(dir_.path()).constData(),
            [](const char* path, const struct stat*, int, FTW*) { return ::remove(path); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }

    QString host() const { return dir_.path() + "/host/"; }
    QString root() const { return dir_.path(); }
    QByteArray path(const QString& file) const { return QFile::encodeName(host() + file); }

    // The queue name of a part of one of the generated orders.
    QString part(int order, int part) const {
        for (const QString& name : queue_) {
            const auto parsed = host::QueueName::parse(name);
            if (parsed->orderDigits.toInt() == order && parsed->partNumber == part)
                return name;
        }
        qFatal("order %d has no part %d", order, part);
    }

    // A claim as a station makes it, at the given time.
    QString claim(const QString& name, qint32 user, const QDateTime& time) const {
        const QString app = dir_.path() + "/app/";
        const auto claim = host::claimOrderFiles(host(), app, name, user);
        if (claim.status != host::ClaimStatus::Claimed)
            qFatal("the claim of %s failed", qPrintable(name));
        host::forgetClaim(app);
        QFile::remove(claim.localOrderFile);
        QFile::remove(claim.localIndexFile);
        const QString claimed = host::QueueName::claimedName(name, user, ".PND");
        setTime(path("PND/" + claimed), time);
        setTime(path("PND/" + host::QueueName::claimedName(name, user, ".IDX")), time);
        return claimed;
    }

    // A claimed part finalized: its return file in RTN, its claim gone. The
    // return file is the order file with a totals line of four lines and
    // twelve units picked from the claim to the return.
    void finish(const QString& name, qint32 user, const QDateTime& claimed,
                const QDateTime& returned) const {
        const QString pending = claim(name, user, claimed);
        const QString rtn = "RTN/" + pending.chopped(4) + ".RTN";
        QVERIFY(QFile::rename(host() + "PND/" + pending, host() + rtn));
        QVERIFY(QFile::remove(host() + "PND/" + host::QueueName::claimedName(name, user, ".IDX")));
        QFile file(host() + rtn);
        QVERIFY(file.open(QIODevice::Append));
        file.write(totalsLine(host::QueueName::parse(name)->orderDigits.toInt(), user, 4, "12",
                              claimed.toString("HHmmss"), returned.toString("HHmmss")) +
                   "LOC\r\n");
        file.close();
        setTime(path(rtn), returned);
    }

    // The totals line of a return file: user, lines, units, claim and
    // finalize time.
    static QByteArray totalsLine(int order, qint32 user, int lines, const QByteArray& units,
                                 const QString& claimed, const QString& finalized) {
        return QStringLiteral("TTL%1~%2~1~%3~%4~%5~%6~1~\r\n")
            .arg(order)
            .arg(user)
            .arg(lines)
            .arg(QString::fromLatin1(units), claimed, finalized)
            .toLatin1();
    }

    void put(const QByteArray& file, const QDateTime& time) const {
        const QByteArray full = QFile::encodeName(host()) + file;
        const int fd = ::open(full.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY2(fd >= 0, full.constData());
        ::close(fd);
        setTime(full, time);
    }

private:
    QTemporaryDir dir_;
    QStringList queue_;
};

// The floor at 10:30. Orders 100101 and 100104 come in three parts, one
// per pick area; the others in one.
void layOutTheFloor(const GeneratedHost& h) {
    for (const char* folder : {"OUT", "PND", "RTN"})
        for (const QString& name : QDir(h.host() + QLatin1String(folder)).entryList(QDir::Files))
            setTime(h.path(QLatin1String(folder) + u'/' + name),
                    at(6, 0)); // the host's morning drop
    // 100101: part 1 picked and back; part 2 claimed since; part 3 waits for it.
    h.finish(h.part(100101, 1), 11, at(7, 40), at(8, 5));
    h.claim(h.part(100101, 2), 12, at(8, 10));
    // 100102: claimed yesterday by a station that has not come back.
    h.claim(h.part(100102, 1), 13, at(17, 45, 1));
    // 100103: picked and back yesterday.
    h.finish(h.part(100103, 1), 11, at(15, 20, 1), at(16, 0, 1));
    // 100105 lost its index file.
    QVERIFY(QFile::remove(h.host() + "OUT/" + h.part(100105, 1).chopped(4) + ".IDX"));
    // 100106: a station's claim holds the order file under its hidden name.
    const QString claiming = h.part(100106, 1);
    const host::ClaimNote note{host::ClaimNote::Phase::Claiming,
                               host::QueueName::claimedName(claiming, 14, ".PND"),
                               "00c0ffee00c0ffee"};
    QVERIFY(QFile::rename(h.host() + "OUT/" + claiming, h.host() + "OUT/" + note.claimingName()));
    // The return file of 100101 part 2 being written.
    h.put("RTN/." +
              QFile::encodeName(host::QueueName::claimedName(h.part(100101, 2), 12, ".PND"))
                  .chopped(4) +
              ".RTN.0badf00d.tmp",
          at(10, 29));
    // A part for the cooler, named by a host that writes its own code page.
    const QByteArray cooler = "OUT/WHS01.1099.BATCH00099.1001990101.20261215.K\xDCHL";
    h.put(cooler + ".ORD", at(9, 15));
    h.put(cooler + ".IDX", at(9, 15));
    // What the station would not read: a stray file and a link.
    h.put("OUT/readme.txt", at(6, 0));
    QVERIFY(QFile::link("/nonexistent",
                        h.host() + "OUT/WHS01.1098.BATCH00098.1000980101.20261215.2.ORD"));
    setTime(h.path("OUT/WHS01.1098.BATCH00098.1000980101.20261215.2.ORD"), at(6, 0));
}

QStringList claimedOrders(const tools::HostStatus& status) {
    QStringList orders;
    for (const auto& claim : status.claimed)
        orders << claim.part.orderDigits + "/" + QString::number(claim.part.partNumber);
    return orders;
}

QString readExpected(const QString& name) {
    QFile file(QStringLiteral(TARVO_TEST_DATA "/host-status/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return "cannot read " + file.fileName();
    return QString::fromUtf8(file.readAll());
}

// The names of the files opened in the host's folders while `work` runs.
QStringList filesOpened(const GeneratedHost& h, const std::function<void()>& work) {
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0)
        return {"cannot watch: " + QString::fromLocal8Bit(std::strerror(errno))};
    for (const char* folder : {"OUT", "PND", "RTN"})
        ::inotify_add_watch(watch, h.path(QLatin1String(folder)).constData(), IN_OPEN);
    work();
    QStringList opened;
    alignas(inotify_event) char buffer[64 * 1024];
    ssize_t size;
    while ((size = ::read(watch, buffer, sizeof buffer)) > 0)
        for (const char* at = buffer; at < buffer + size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0 && !(event->mask & IN_ISDIR))
                opened << QFile::decodeName(event->name);
            at += sizeof(inotify_event) + event->len;
        }
    ::close(watch);
    return opened;
}

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run runTool(const QString& folder, const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(TARVO_HOST_STATUS), arguments);
    if (!process.waitForFinished(30000))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The floor for the board at 10:30, on top of the generated queue: a
// claim held since 08:10 and one since 10:00 by a user eu.dat does not
// know, a part whose area is markup, a dozen return files of three pickers
// today (in the return file's order: user, hour and minute returned, lines,
// units, claim and finalize time of day) and one of yesterday, and a user
// name that is markup.
struct Picked {
    qint32 user;
    int hour, minute;
    int lines;
    QByteArray units;
    QString claimed, finalized;
};
const Picked dozenToday[] = {
    {11, 7, 10, 3, "10", "065000", "071000"},  // 20 min
    {11, 7, 40, 3, "12", "071500", "074000"},  // 25
    {11, 8, 15, 3, "8", "074500", "081500"},   // 30
    {11, 9, 5, 3, "5", "083000", "090500"},    // 35
    {11, 9, 50, 3, "7.5", "091000", "095000"}, // 40
    {12, 7, 20, 2, "4", "071000", "072000"},   // 10
    {12, 8, 30, 4, "6", "081600", "083000"},   // 14
    {12, 8, 45, 6, "8", "082900", "084500"},   // 16
    {12, 10, 5, 8, "10", "091500", "100500"},  // 50
    {13, 0, 10, 1, "1", "235500", "000700"},   // 12, claimed before midnight
    {13, 8, 0, 1, "2", "074700", "080000"},    // 13
    {13, 10, 20, 1, "3", "", "101900"},        // claim time not known
};
const char* const hostileArea = "<img src=x onerror=alert(2)>";

QString returnName(int order, qint32 user) {
    const QString queued = "WHS01.1001.BATCH00001." + QString::number(order) + "0101.20261215." +
                           QString::number(user - 10) + ".ORD";
    return host::QueueName::claimedName(queued, user, ".RTN");
}

void writeReturn(const GeneratedHost& h, int order, const Picked& picked, const QDateTime& time) {
    const QString name = "RTN/" + returnName(order, picked.user);
    QFile file(h.host() + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray bytes = "customer line\r\n";
    for (int line = 1; line <= picked.lines; ++line)
        bytes += QByteArray::number(order) + "~" + QByteArray::number(line) + "~" +
                 QByteArray(150, 'x') + "~\r\n"; // orders of 7 lines and more end past a read's end
    bytes += GeneratedHost::totalsLine(order, picked.user, picked.lines, picked.units,
                                       picked.claimed, picked.finalized) +
             "LOC\r\n";
    file.write(bytes);
    file.close();
    setTime(h.path(name), time);
}

void layOutTheBoard(const GeneratedHost& h) {
    for (const char* folder : {"OUT", "PND", "RTN"})
        for (const QString& name : QDir(h.host() + QLatin1String(folder)).entryList(QDir::Files))
            setTime(h.path(QLatin1String(folder) + u'/' + name), at(6, 0));
    h.claim(h.part(100102, 1), 12, at(8, 10));
    h.claim(h.part(100103, 1), 14, at(10, 0));
    const QByteArray hostile =
        "OUT/WHS01.1097.BATCH00097.1000970101.20261215." + QByteArray(hostileArea);
    h.put(hostile + ".ORD", at(9, 0));
    h.put(hostile + ".IDX", at(9, 0));
    int order = 100201;
    for (const Picked& picked : dozenToday)
        writeReturn(h, order++, picked, at(picked.hour, picked.minute));
    writeReturn(h, 100299, {11, 23, 30, 99, "99", "223000", "232900"}, at(23, 30, 1));
    QFile users(h.host() + "eu.dat");
    QVERIFY(users.open(QIODevice::WriteOnly));
    users.write("ALEX~ALEX MORGAN~1111~11~\r\nJAMIE~JAMIE ORTIZ~2222~12~\r\n"
                "SAM~<script>alert(1)</script>~3333~13~\r\n");
}

QString findChromium() {
    for (const char* name : {"chromium", "chromium-browser"})
        if (const QString found = QStandardPaths::findExecutable(name); !found.isEmpty())
            return found;
    return {};
}

// Headless Chromium with a profile of its own; what it writes to stdout.
QByteArray runChromium(const QString& chromium, const QStringList& arguments) {
    QTemporaryDir profile;
    QProcess process;
    process.start(chromium,
                  QStringList{"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                              "--hide-scrollbars", "--allow-file-access-from-files",
                              "--user-data-dir=" + profile.path()} +
                      arguments);
    if (!process.waitForFinished(180000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return process.readAllStandardOutput();
}

// The width and height of a PNG image, from its header.
QSize pngSize(const QByteArray& png) {
    if (png.size() < 24 || !png.startsWith("\x89PNG"))
        return {};
    const auto number = [&](int at) {
        return int(quint32(uchar(png[at])) << 24 | quint32(uchar(png[at + 1])) << 16 |
                   quint32(uchar(png[at + 2])) << 8 | quint32(uchar(png[at + 3])));
    };
    return {number(16), number(20)};
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestHostStatus : public QObject {
    Q_OBJECT
private slots:
    // The table of the floor, as the program prints it.
    void tableOfTheFloor() {
        GeneratedHost h;
        layOutTheFloor(h);
        const Run run = runTool(h.root(), {"host", "--now", "2026-12-15T10:30"});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        if (run.out != readExpected("table.txt")) {
            QFile actual("host-status-table.actual.txt"); // to compare, or to take over
            QVERIFY(actual.open(QIODevice::WriteOnly) && actual.write(run.out.toUtf8()) > 0);
            QFAIL(
                qPrintable("the table differs; it is in " + QFileInfo(actual).absoluteFilePath()));
        }
    }

    // The same floor for scripts: what each section says, as values.
    void jsonOfTheFloor() {
        GeneratedHost h;
        layOutTheFloor(h);
        tools::StatusOptions options{now, std::nullopt};
        const auto json = QJsonDocument::fromJson(
                              tools::statusJson(tools::readHostStatus(h.host(), options), "host"))
                              .object();
        QCOMPARE(QDateTime::fromString(json["now"].toString(), Qt::ISODate), now);
        const QJsonArray claimed = json["claimed"].toArray();
        QCOMPARE(claimed.size(), 2);
        const QJsonObject oldest = claimed[0].toObject();
        QCOMPARE(oldest["order"].toString(), QStringLiteral("100102"));
        QCOMPARE(oldest["user"].toInt(), 13);
        QCOMPARE(QDateTime::fromString(oldest["since"].toString(), Qt::ISODate), at(17, 45, 1));
        QCOMPARE(oldest["minutesHeld"].toInt(), 16 * 60 + 45);
        QCOMPARE(claimed[1].toObject()["part"].toInt(), 2);
        QCOMPARE(claimed[1].toObject()["parts"].toInt(), 3);

        QStringList blocked;
        for (const auto& part : json["waitingForEarlierPart"].toArray())
            blocked << part.toObject()["order"].toString() + "/" +
                           QString::number(part.toObject()["part"].toInt());
        QCOMPARE(blocked, QStringList({"100101/3", "100104/2", "100104/3"}));
        const QJsonArray returned = json["returnedToday"].toArray();
        QCOMPARE(returned.size(), 1);
        QCOMPARE(returned[0].toObject()["user"].toInt(), 11);
        const QJsonArray underWay = json["underWay"].toArray();
        QCOMPARE(underWay.size(), 2);
        QCOMPARE(underWay[0].toObject()["kind"].toString(), QStringLiteral("claim"));
        QCOMPARE(underWay[0].toObject()["order"].toString(), QStringLiteral("100106"));
        QVERIFY(underWay[0].toObject()["user"].isNull()); // a hidden name says no user
        QCOMPARE(underWay[1].toObject()["kind"].toString(), QStringLiteral("write"));
        QCOMPARE(json["namingProblems"].toArray().size(), 3);
        QCOMPARE(json["waitingByArea"].toArray().last().toObject()["area"].toString(),
                 QStringLiteral("KÜHL"));
    }

    // --older-than keeps the claims held longer than that many minutes.
    void claimsHeldLonger_data() {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QStringList>("orders");
        QTest::newRow("0") << 0 << QStringList{"100102/1", "100101/2"};
        QTest::newRow("under 2 h 20") << 139 << QStringList{"100102/1", "100101/2"};
        QTest::newRow("2 h 20") << 140 << QStringList{"100102/1"};
        QTest::newRow("just under yesterday's") << 1004 << QStringList{"100102/1"};
        QTest::newRow("yesterday's") << 1005 << QStringList{};
    }
    void claimsHeldLonger() {
        QFETCH(int, minutes);
        QFETCH(QStringList, orders);
        GeneratedHost h;
        layOutTheFloor(h);
        const auto status = tools::readHostStatus(h.host(), {now, minutes});
        QCOMPARE(claimedOrders(status), orders);
        QCOMPARE(status.waiting.size(), 4); // the other sections stay whole
    }

    // A claim moves its two files one after the other; between the moves the
    // files of the part under way are not lone.
    void claimUnderWayIsNoNamingProblem() {
        GeneratedHost h;
        const QString name = h.part(100102, 1);
        const QString claimedIndex = host::QueueName::claimedName(name, 12, ".IDX");
        QVERIFY(QFile::rename(h.host() + "OUT/" + name.chopped(4) + ".IDX",
                              h.host() + "OUT/" + claimedIndex));
        QVERIFY(QFile::copy(h.host() + "OUT/" + claimedIndex, h.host() + "PND/" + claimedIndex));
        const auto status = tools::readHostStatus(h.host(), {now, std::nullopt});
        QCOMPARE(status.problems.size(), 0);
        QCOMPARE(status.claimed.size(), 0);
        QCOMPARE(status.inFlight.size(), 1);
        QCOMPARE(status.inFlight[0].userNumber, 12);
    }

    // A pair the station lists but cannot read waits for nobody; its
    // partner is not lone.
    void unreadableFile() {
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        GeneratedHost h;
        const QString name = h.part(100102, 1);
        QVERIFY(QFile::setPermissions(h.host() + "OUT/" + name, QFileDevice::WriteOwner));
        const auto status = tools::readHostStatus(h.host(), {now, std::nullopt});
        QCOMPARE(status.problems.size(), 1);
        QCOMPARE(status.problems[0].file, "OUT/" + name);
        QVERIFY(status.problems[0].problem.startsWith("cannot be read: "));
        int waiting = 0;
        for (const auto& area : status.waiting)
            waiting += area.count;
        QCOMPARE(waiting, 9);
    }

    // A station claims parts while the report reads the folder: an order
    // file listed in the queue and gone before it is looked at moved on,
    // and neither it nor its index is a problem, nor is the part waiting.
    void partsThatMoveWhileRead() {
        GeneratedHost h;
        const auto before = tools::readHostStatus(h.host(), {now, std::nullopt});
        const QString first = h.part(100101, 1), second = h.part(100102, 1),
                      third = h.part(100103, 1);
        // The third's index went just before the listing, its order file after.
        QVERIFY(QFile::remove(h.host() + "OUT/" + third.chopped(4) + ".IDX"));
        const auto status = tools::readHostStatus(h.host(), {now, std::nullopt}, [&] {
            QVERIFY(QFile::remove(h.host() + "OUT/" + first));
            QVERIFY(QFile::remove(h.host() + "OUT/" + second));
            QVERIFY(QFile::remove(h.host() + "OUT/" + second.chopped(4) + ".IDX"));
            QVERIFY(QFile::remove(h.host() + "OUT/" + third));
        });
        QCOMPARE(status.problems.size(), before.problems.size());
        const auto waiting = [](const tools::HostStatus& s) {
            int parts = 0;
            for (const auto& area : s.waiting)
                parts += area.count;
            return parts;
        };
        QCOMPARE(waiting(status), waiting(before) - 3);
    }

    // Letter case does not matter on the host's file system: an order file
    // and an index file whose names differ only in case are one pair, in
    // ASCII as beyond it, and a claim's files pair with its queue name.
    void pairsWhateverTheCase_data() {
        QTest::addColumn<QByteArray>("order");
        QTest::addColumn<QByteArray>("index");
        QTest::addColumn<QString>("area");
        const QByteArray base = "OUT/WHS01.1099.BATCH00099.1001990101.20261215.";
        QTest::newRow("ASCII") << base + "Cold.ORD"
                               << base.toLower().replace("out/", "OUT/") + "COLD.idx"
                               << "Cold";
        QTest::newRow("code page") << base + "K\xDCHL.ORD" << base + "k\xFChl.Idx"
                                   << "KÜHL";
        QTest::newRow("UTF-8") << base + "K\xC3\x9CHL.oRd" << base + "k\xC3\xBChl.IDX"
                               << "KÜHL";
    }
    void pairsWhateverTheCase() {
        QFETCH(QByteArray, order);
        QFETCH(QByteArray, index);
        QFETCH(QString, area);
        GeneratedHost h;
        const auto before = tools::readHostStatus(h.host(), {now, std::nullopt});
        h.put(order, at(6, 0));
        h.put(index, at(6, 0));
        const auto status = tools::readHostStatus(h.host(), {now, std::nullopt});
        QCOMPARE(status.problems.size(), before.problems.size());
        const auto waiting = std::find_if(status.waiting.cbegin(), status.waiting.cend(),
                                          [&](const auto& w) { return w.area == area; });
        QVERIFY(waiting != status.waiting.cend());
        QCOMPARE(waiting->count, 1);
        QCOMPARE(waiting->oldest, at(6, 0));
    }

    // A name shows on one line of its table, whatever it holds: a control
    // character as its code, a backslash as itself unless it would read as
    // such a code.
    void namesStayOnTheirLine_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("line feed") << "A\nB"
                                   << R"(A\nB)";
        QTest::newRow("carriage return") << "A\rB"
                                         << R"(A\rB)";
        QTest::newRow("tab") << "A\tB"
                             << R"(A\tB)";
        QTest::newRow("terminal escape") << "A\x1b[2JB"
                                         << R"(A\x1b[2JB)";
        QTest::newRow("delete") << "A\x7f"
                                << R"(A\x7f)";
        QTest::newRow("backslash") << R"(A\B)"
                                   << R"(A\\B)";
        QTest::newRow("escape as typed") << R"(A\x0aB)"
                                         << R"(A\\x0aB)";
        QTest::newRow("beyond ASCII") << "KÜHL"
                                      << "KÜHL";
    }
    void namesStayOnTheirLine() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        const auto table = [](const QString& text) {
            tools::HostStatus status;
            status.now = now;
            status.waiting << tools::WaitingArea{text, 1, at(6, 0)};
            status.problems << tools::NamingProblem{"OUT/" + text,
                                                    "not an order or index file name"};
            return tools::statusTable(status, "host/" + text).split(u'\n');
        };
        const QStringList lines = table(name);
        QCOMPARE(lines.size(), table("plain").size());
        QCOMPARE(lines[0], "Host folder host/" + shown + " at 2026-12-15 10:30");
        QCOMPARE(lines
                     .filter(QRegularExpression("^" + QRegularExpression::escape(shown) +
                                                " +1 +2026-12-15 06:00$"))
                     .size(),
                 1);
        QCOMPARE(lines
                     .filter(QRegularExpression("^OUT/" + QRegularExpression::escape(shown) +
                                                " +not an order or index file name$"))
                     .size(),
                 1);
    }

    // A claim whose file time lies ahead of this clock is held for a time
    // nobody knows: shown as such and listed whatever --older-than says.
    // A return file ahead of the clock is today's.
    void claimAheadOfTheClock_data() {
        QTest::addColumn<std::optional<int>>("minutes");
        QTest::newRow("every claim") << std::optional<int>();
        QTest::newRow("older than 0") << std::optional<int>(0);
        QTest::newRow("older than a day") << std::optional<int>(24 * 60);
    }
    void claimAheadOfTheClock() {
        QFETCH(std::optional<int>, minutes);
        GeneratedHost h;
        h.claim(h.part(100102, 1), 13, at(12, 29)); // 1 h 59 min ahead
        h.finish(h.part(100103, 1), 11, at(9, 0), at(0, 10, -1));
        const auto status = tools::readHostStatus(h.host(), {now, minutes});
        QCOMPARE(claimedOrders(status), QStringList{"100102/1"});
        QVERIFY(!status.claimed[0].minutesHeld);
        QCOMPARE(status.claimed[0].clockAheadMinutes, 119);
        QCOMPARE(status.returnedToday.size(), 1);

        const QString table = tools::statusTable(status, "host");
        QVERIFY2(table.contains(QRegularExpression(
                     "\n100102 +1/1 +3 +13 +2026-12-15 12:29 +\\? clock ahead by 1 h 59 min\n")),
                 qPrintable(table));
        const QJsonObject claim = QJsonDocument::fromJson(tools::statusJson(status, "host"))
                                      .object()["claimed"]
                                      .toArray()[0]
                                      .toObject();
        QVERIFY(claim["minutesHeld"].isNull());
        QCOMPARE(claim["clockAheadMinutes"].toInt(), 119);
    }

    // A finalize deletes the claimed order file before the claimed index, a
    // return puts the claimed index back into the queue before the order
    // file: for that moment the step is under way; apart for longer, the
    // step stopped and the lone files are naming problems.
    void stepsBetweenTheirMoves_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("minutesLater");
        QTest::addColumn<QStringList>("underWay");
        QTest::addColumn<QStringList>("problems");
        const QString claimed = "WHS01.1001.BATCH00001.1001020101.20261215.3_USER00012";
        const QString queued = "WHS01.1001.BATCH00001.1001020101.20261215.3";
        QTest::newRow("finalize") << "finalize" << 0
                                  << QStringList{"finalize PND/" + claimed + ".IDX"}
                                  << QStringList{};
        QTest::newRow("finalize that stopped")
            << "finalize" << 10 << QStringList{}
            << QStringList{"PND/" + claimed + ".IDX: a claimed index file without its order file"};
        QTest::newRow("return") << "return" << 0
                                << QStringList{"return OUT/" + queued + ".IDX",
                                               "return PND/" + claimed + ".PND"}
                                << QStringList{};
        QTest::newRow("return that stopped")
            << "return" << 10 << QStringList{}
            << QStringList{"OUT/" + queued + ".IDX: an index file without its order file",
                           "PND/" + claimed + ".PND: a claimed order file without its index file"};
    }
    void stepsBetweenTheirMoves() {
        QFETCH(QString, step);
        QFETCH(int, minutesLater);
        QFETCH(QStringList, underWay);
        QFETCH(QStringList, problems);
        // The moves happen now, by the clock that stamps renames.
        const QDateTime moved = QDateTime::currentDateTime();
        GeneratedHost h;
        const QString name = h.part(100102, 1);
        const QString pnd = h.host() + "PND/" + h.claim(name, 12, moved.addSecs(-3600));
        const QString claimedIndex =
            h.host() + "PND/" + host::QueueName::claimedName(name, 12, ".IDX");
        if (step == "finalize") {
            h.put("RTN/" + QFile::encodeName(QFileInfo(pnd).completeBaseName()) + ".RTN", moved);
            QVERIFY(QFile::remove(pnd));
        } else {
            QVERIFY(QFile::rename(claimedIndex, h.host() + "OUT/" + name.chopped(4) + ".IDX"));
        }
        const auto status =
            tools::readHostStatus(h.host(), {moved.addSecs(60 * minutesLater), std::nullopt});
        QStringList shownUnderWay, shownProblems;
        for (const auto& entry : status.inFlight)
            shownUnderWay << QString(entry.kind == tools::InFlight::Kind::Finalize ? "finalize"
                                     : entry.kind == tools::InFlight::Kind::Return ? "return"
                                                                                   : "other") +
                                 " " + entry.file;
        for (const auto& problem : status.problems)
            shownProblems << problem.file + ": " + problem.problem;
        QCOMPARE(shownUnderWay, underWay);
        QCOMPARE(shownProblems, problems);
        QCOMPARE(status.claimed.size(), 0);
    }

    // Names answer most of the report, and the times of the files that show
    // one come with a look at the file: no file is opened.
    void opensNoFile() {
        GeneratedHost h;
        layOutTheFloor(h);
        QCOMPARE(filesOpened(h,
                             [&] {
                                 tools::readHostStatus(h.host(), {now, std::nullopt});
                             }),
                 QStringList());
    }

    // A floor with a long queue reads as the same floor with one more pick
    // area: the files of a large folder are looked at several at a time,
    // still without opening one.
    void longQueue() {
        GeneratedHost h;
        layOutTheFloor(h);
        const auto jsonOf = [&h] {
            return QJsonDocument::fromJson(
                       tools::statusJson(tools::readHostStatus(h.host(), {now, std::nullopt}),
                                         "host"))
                .object();
        };
        const QJsonObject expected = jsonOf();
        constexpr int pairs = 1500;
        for (int n = 0; n < pairs; ++n) {
            const QByteArray base =
                "OUT/WHS01.1000.BATCH00000." + QByteArray::number(200000 + n) + "0101.20261215.9";
            h.put(base + ".ORD", at(5, n % 60));
            h.put(base + ".IDX", at(4, 0));
        }
        QJsonObject status;
        QCOMPARE(filesOpened(h, [&] { status = jsonOf(); }), QStringList());
        QJsonArray areas = status["waitingByArea"].toArray();
        const auto nine = std::find_if(areas.begin(), areas.end(), [](const QJsonValue& area) {
            return area.toObject()["area"].toString() == u"9";
        });
        QVERIFY(nine != areas.end());
        const QJsonObject added = areas.takeAt(nine - areas.begin()).toObject();
        QCOMPARE(added["count"].toInt(), pairs);
        QCOMPARE(QDateTime::fromString(added["oldestSince"].toString(), Qt::ISODate), at(5, 0));
        status["waitingByArea"] = areas;
        QCOMPARE(status, expected);
    }

    // The run reads the folder only: every name, size and time stays.
    void leavesTheFolderAsItWas() {
        GeneratedHost h;
        layOutTheFloor(h);
        const QByteArray root = QFile::encodeName(h.root());
        const QStringList before = snapshot(root);
        QTemporaryDir pages;
        for (const QStringList& arguments :
             {QStringList{"host"}, QStringList{"host", "--json"},
              QStringList{"host", "--older-than", "60"},
              QStringList{"host", "--html", pages.filePath("board.html")}})
            QCOMPARE(runTool(h.root(), arguments).exitCode, 0);
        QCOMPARE(snapshot(root), before);
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "--older-than";
        QTest::newRow("no folder") << QStringList{} << 2 << "name one host folder";
        QTest::newRow("two folders") << QStringList{"host", "host"} << 2 << "name one host folder";
        QTest::newRow("unknown option") << QStringList{"host", "--older"} << 2 << "Unknown option";
        QTest::newRow("minutes not a number")
            << QStringList{"host", "--older-than", "soon"} << 2 << "whole number of minutes";
        QTest::newRow("negative minutes")
            << QStringList{"host", "--older-than", "-5"} << 2 << "whole number of minutes";
        QTest::newRow("time not a time")
            << QStringList{"host", "--now", "10:30"} << 2 << "YYYY-MM-DDTHH:MM";
        QTest::newRow("missing folder")
            << QStringList{"nowhere"} << 1 << "the host folder cannot be read: No such file";
        QTest::newRow("a file") << QStringList{"host/scats.dat"} << 1 << "Not a directory";
        QTest::newRow("every without a page")
            << QStringList{"host", "--every", "5"} << 2 << "--every needs --html";
        QTest::newRow("every 0 seconds")
            << QStringList{"host", "--html", "board.html", "--every", "0"} << 2
            << "whole number of seconds";
        QTest::newRow("page and JSON")
            << QStringList{"host", "--html", "board.html", "--json"} << 2 << "choose one";
        QTest::newRow("page not writable") << QStringList{"host", "--html", "nowhere/board.html"}
                                           << 3 << "the page cannot be written";
        QTest::newRow("page of a missing folder") << QStringList{"nowhere", "--html", "board.html"}
                                                  << 1 << "the host folder cannot be read";
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        GeneratedHost h;
        const Run run = runTool(h.root(), arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2((exitCode == 0 ? run.out : run.err).contains(says), qPrintable(run.out + run.err));
    }

    // Today's picking per picker and per hour, from the dozen return files
    // of today; yesterday's is neither opened nor counted.
    void todaysPicking() {
        GeneratedHost h;
        layOutTheBoard(h);
        tools::HostStatus status;
        const QStringList opened = filesOpened(h, [&] {
            status = tools::readHostStatus(h.host(), {now, std::nullopt});
            tools::readTodaysPicking(h.host(), status);
        });
        QStringList today;
        int order = 100201;
        for (const Picked& picked : dozenToday)
            today << returnName(order++, picked.user);
        QStringList openedReturns = opened.filter(".RTN");
        openedReturns.sort();
        QCOMPARE(openedReturns, today);

        QStringList pickers;
        for (const auto& picker : status.picking.pickers)
            pickers << QStringLiteral("%1 %2 %3 parts %4 lines %5 units %6 min")
                           .arg(picker.userNumber)
                           .arg(status.userNames.value(picker.userNumber))
                           .arg(picker.parts)
                           .arg(picker.lines)
                           .arg(picker.units.toString())
                           .arg(picker.medianMinutes ? tools::minutesText(*picker.medianMinutes)
                                                     : "-");
        QCOMPARE(pickers, QStringList({"11 ALEX MORGAN 5 parts 15 lines 42.5 units 30 min",
                                       "12 JAMIE ORTIZ 4 parts 20 lines 28 units 15 min",
                                       "13 <script>alert(1)</script> 3 parts 3 lines 6 units "
                                       "12.5 min"}));
        std::array<int, 24> perHour{};
        perHour[0] = 1;
        perHour[7] = 3;
        perHour[8] = 4;
        perHour[9] = 2;
        perHour[10] = 2;
        QCOMPARE(status.picking.partsPerHour, perHour);
        QCOMPARE(status.picking.withoutTotals, QStringList());

        const QString table = tools::statusTable(status, "host");
        QVERIFY2(table.contains(
                     QRegularExpression("\n12 +JAMIE ORTIZ +4 +20 +28 +15\n(.*\n)*08:00 +4\n")),
                 qPrintable(table));
        const QJsonObject json = QJsonDocument::fromJson(tools::statusJson(status, "host"))
                                     .object()["todaysPicking"]
                                     .toObject();
        const QJsonObject third = json["pickers"].toArray()[2].toObject();
        QCOMPARE(third["name"].toString(), QStringLiteral("<script>alert(1)</script>"));
        QCOMPARE(third["units"].toDouble(), 6.0);
        QCOMPARE(third["medianMinutes"].toDouble(), 12.5);
        QCOMPARE(json["partsPerHour"].toArray().size(), 5);
        QCOMPARE(json["partsPerHour"].toArray()[2].toObject()["parts"].toInt(), 4);
    }

    // A return file named in the host's code page (a byte beyond ASCII that
    // is no UTF-8) is opened by that name and read for its totals.
    void todaysPickingOfACodePageName() {
        GeneratedHost h;
        const QByteArray name =
            "RTN/WHS01.1099.BATCH00099.1001990101.20261215.K\x80HL_USER00011.RTN";
        const QByteArray full = h.path(QString()) + name;
        const int fd = ::open(full.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        const QByteArray bytes =
            "customer line\r\n" +
            GeneratedHost::totalsLine(100199, 11, 7, "21", "080000", "082000") + "LOC\r\n";
        QCOMPARE(::write(fd, bytes.constData(), std::size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(fd);
        setTime(full, at(9, 0));
        const tools::HostStatus status = tools::readHostReport(h.host(), {now, std::nullopt});
        QCOMPARE(status.returnedToday.size(), 1);
        QCOMPARE(status.returnedToday[0].part.pickArea, QStringLiteral("K€HL"));
        QCOMPARE(status.picking.withoutTotals, QStringList());
        QCOMPARE(status.picking.pickers.size(), 1);
        QCOMPARE(status.picking.pickers[0].lines, 7);
    }

    // What a return file's totals line says; a file without one, or with
    // lines or units that are not numbers, says nothing.
    void returnTotals_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("read");
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("units");
        QTest::addColumn<double>("minutes"); // -1: not known
        const QByteArray header = "C~NAME~~\r\n100123~1~A~~\r\n";
        QTest::newRow("plain") << header + "TTL100123~11~2~3~12.5~080000~081500~1~\r\nLOC\r\n"
                               << true << 11 << 3 << "12.5" << 15.0;
        QTest::newRow("across midnight") << header + "TTL100123~11~2~3~4~235000~001030~1~\r\nLOC"
                                         << true << 11 << 3 << "4" << 20.5;
        QTest::newRow("claim time not known") << header + "TTL100123~11~2~3~4~~001030~1~\r\n"
                                              << true << 11 << 3 << "4" << -1.0;
        QTest::newRow("time not a time") << header + "TTL100123~11~2~3~4~256000~001030~1~\r\n"
                                         << true << 11 << 3 << "4" << -1.0;
        QTest::newRow("no user") << header + "TTL100123~~2~3~4~080000~081500~1~\r\n"
                                 << true << 0 << 3 << "4" << 15.0;
        QTest::newRow("lone CR ends") << QByteArray("C~\r1~\rTTL1~12~0~1~1~080000~080100~1~\rLOC")
                                      << true << 12 << 1 << "1" << 1.0;
        QTest::newRow("totals without lines") << header + "TTL100123~~~~~~~~\r\n"
                                              << false << 0 << 0 << "" << -1.0;
        QTest::newRow("many lines") << header + QByteArray("100123~2~A~TTL~~\r\n").repeated(200) +
                                           "TTL100123~11~2~402~9.25~080000~094500~1~\r\nLOC\r\n"
                                    << true << 11 << 402 << "9.25" << 105.0;
        QTest::newRow("no totals line") << header << false << 0 << 0 << "" << -1.0;
        QTest::newRow("lines not a number") << header + "TTL100123~11~2~x~4~080000~081500~1~\r\n"
                                            << false << 0 << 0 << "" << -1.0;
        QTest::newRow("cut short")
            << header + "TTL100123~11~2~3~4" << false << 0 << 0 << "" << -1.0;
    }
    void returnTotals() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, read);
        const auto totals = tools::returnTotals(bytes);
        QCOMPARE(totals.has_value(), read);
        if (!read)
            return;
        QFETCH(int, user);
        QFETCH(int, lines);
        QFETCH(QString, units);
        QFETCH(double, minutes);
        QCOMPARE(totals->userNumber, user);
        QCOMPARE(totals->lines, lines);
        QCOMPARE(totals->units.toString(), units);
        QCOMPARE(tools::minutesPicking(*totals).value_or(-1.0), minutes);
    }

    // The board in a real browser, at a wall screen's size and a phone's:
    // what it shows, nothing wider than the screen, no text under 14 px,
    // markup from the host shown as text. The screenshots stay in the build
    // folder.
    void floorBoardInBrowser() {
        const QString chromium = findChromium();
        if (chromium.isEmpty())
            QSKIP("no chromium here (scripts/test installs it)");
        GeneratedHost h;
        layOutTheBoard(h);
        QTemporaryDir pages;
        const QString board = pages.filePath("board.html");
        const Run run = runTool(
            h.root(), {"host", "--html", board, "--older-than", "60", "--now", "2026-12-15T10:30"});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        const QByteArray page = readAll(board);
        QVERIFY(!page.contains("<script"));
        QVERIFY(!page.contains("http-equiv=\"refresh\"")); // only with --every
        // Nothing from outside: no element that loads from an address.
        QVERIFY(!QString::fromUtf8(page).contains(QRegularExpression(R"(<[^>]*\b(src|href)\s*=)")));

        // The DOM as the browser built it: the markup of the host is text.
        const QString dom =
            QString::fromUtf8(runChromium(chromium, {"--window-size=1920,1080", "--dump-dom",
                                                     QUrl::fromLocalFile(board).toString()}));
        QVERIFY2(dom.contains("&lt;script&gt;alert(1)&lt;/script&gt;"), qPrintable(dom));
        QVERIFY(dom.contains("&lt;img src=x onerror=alert(2)&gt;"));
        QVERIFY(!dom.contains("<script") && !dom.contains("<img"));

        QVERIFY(QFile::copy(QStringLiteral(TARVO_TEST_DATA "/floor-board/measure.html"),
                            pages.filePath("measure.html")));
        const QByteArray measured =
            runChromium(chromium, {"--window-size=2000,2100", "--dump-dom",
                                   QUrl::fromLocalFile(pages.filePath("measure.html")).toString()});
        const QRegularExpressionMatch result =
            QRegularExpression(R"(<pre id="result">([A-Za-z0-9+/=]+)</pre>)").match(measured);
        QVERIFY2(result.hasMatch(), measured.constData());
        const QJsonObject sizes =
            QJsonDocument::fromJson(QByteArray::fromBase64(result.captured(1).toLatin1())).object();
        for (const auto& [size, width] : {std::pair{"wall", 1920}, std::pair{"phone", 390}}) {
            const QJsonObject shown = sizes[size].toObject();
            QCOMPARE(shown["width"].toInt(), width);
            QVERIFY2(shown["scrollWidth"].toInt() <= width, size);
            QCOMPARE(shown["wide"].toArray(), QJsonArray());
            QCOMPARE(shown["small"].toArray(), QJsonArray());
            QCOMPARE(shown["scripts"].toInt(), 0);
            const QString text = shown["text"].toString();
            for (const char* shows :
                 {"Floor board", "Made 2026-12-15 10:30", "Today's picking", "ALEX MORGAN", "42.5",
                  "12.5", "<script>alert(1)</script>", hostileArea, "JAMIE ORTIZ", "2 h 20 min",
                  "over 60 min", "not in eu.dat", "Waiting for an earlier part", "100104",
                  "Parts returned per hour today", "Files that break the naming rules"})
                QVERIFY2(
                    text.contains(QLatin1String(shows)),
                    qPrintable(QStringLiteral("%1 does not show %2:\n%3").arg(size, shows, text)));
        }

        const QDir artifacts(QStringLiteral(TARVO_TEST_ARTIFACTS));
        QVERIFY(artifacts.mkpath("."));
        for (const QSize size : {QSize(1920, 1080), QSize(390, 844)}) {
            const QString shot = artifacts.filePath(
                QStringLiteral("floor-board-%1x%2.png").arg(size.width()).arg(size.height()));
            QFile::remove(shot);
            runChromium(chromium,
                        {QStringLiteral("--window-size=%1,%2").arg(size.width()).arg(size.height()),
                         "--screenshot=" + shot, QUrl::fromLocalFile(board).toString()});
            QCOMPARE(pngSize(readAll(shot)), size);
        }
    }

    // --every writes a new page at its pace, each put in place whole: a
    // reader polling the file never finds part of one. SIGTERM ends it
    // between two pages, and no temporary stays behind.
    void everyReplacesThePageWhole() {
        GeneratedHost h;
        layOutTheBoard(h);
        QTemporaryDir pages;
        const QString board = pages.filePath("board.html");
        QProcess tool;
        tool.setWorkingDirectory(h.root());
        tool.start(QStringLiteral(TARVO_HOST_STATUS), {"host", "--html", board, "--every", "1"});
        QVERIFY(tool.waitForStarted());
        QSet<quint64> pagesSeen;
        int reads = 0;
        QDeadlineTimer deadline(60000);
        while (pagesSeen.size() < 3 && !deadline.hasExpired()) {
            QFile file(board);
            if (!file.open(QIODevice::ReadOnly))
                continue; // not written yet
            struct stat info;
            QVERIFY(::fstat(file.handle(), &info) == 0);
            const QByteArray page = file.readAll();
            QVERIFY2(page.startsWith("<!DOCTYPE html>\n") && page.endsWith("</html>\n"),
                     page.right(200).constData());
            QVERIFY(page.contains("<meta http-equiv=\"refresh\" content=\"1\">"));
            pagesSeen.insert(info.st_ino);
            ++reads;
        }
        QVERIFY2(pagesSeen.size() >= 3, qPrintable(QString::number(pagesSeen.size())));
        QVERIFY(reads > int(pagesSeen.size()));
        tool.terminate();
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.exitCode(), 0);
        QCOMPARE(QDir(pages.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"board.html"});
    }
};

QTEST_GUILESS_MAIN(TestHostStatus)
#include "test_host_status.moc"
