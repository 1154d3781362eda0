#include "fleet/coordinator.h"

#include "demo/host_generator.h"
#include "fleet/fleet_checks.h"
#include "fleet/stable_hash.h"
#include "host/claim.h"
#include "host/codepage.h"
#include "host/file_pattern.h"
#include "host/queue.h"
#include "host/reference_files.h"
#include "provision/provision.h"
#include "store/database.h"
#include "store/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace tarvo::fleet {

namespace {

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

int failSetup(const QString& text) {
    QTextStream(stderr) << "tarvo-fleet: " << text << Qt::endl;
    return 2;
}

struct User {
    QString id;
    QString password;
    qint32 number = 0;
};

QList<User> readUsers(const QString& hostPath) {
    QFile file(hostPath + QStringLiteral("eu.dat"));
    QList<User> users;
    if (!file.open(QIODevice::ReadOnly))
        return users;
    // Only users the station lets sign on; the refresh names the others.
    for (const QString& line : host::hostLines(file.readAll())) {
        const QStringList f = host::tildeFields(line);
        bool number = false;
        const User user{f[0], f[2], f[3].toInt(&number)};
        if (!user.id.isEmpty() && number && host::fitsClaimedName(user.number))
            users.append(user);
    }
    return users;
}

// A generated host gets as many pickers as the fleet has stations.
bool addPickers(const QString& hostPath, int count) {
    QFile file(hostPath + QStringLiteral("eu.dat"));
    if (!file.open(QIODevice::Append))
        return false;
    for (int k = 1; k <= count; ++k)
        file.write(
            host::encode1252(
                QStringLiteral("PICK%1~PICKER %1~%2~%3~").arg(k).arg(7000 + k).arg(200 + k)) +
            "\r\n");
    return true;
}

// The queue at the start: the parts the stations must complete, and the
// order files they must leave where they are.
struct QueuedParts {
    QMap<QString, OrderPart> parts;
    QMap<QString, UntakenPart> untaken;
};

std::optional<QByteArray> bytesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Whether a station of the section lists order files of the pick area, as
// the station's queue listing decides it.
bool listsArea(const QString& section, const QString& area) {
    return section == u"ALL" || area.compare(section, Qt::CaseInsensitive) == 0;
}

// An order the fleet cannot read, or that the station's rules refuse, is
// one the stations must refuse; a later part of it can never be claimed. An
// order of a pick area that no station's section lists stays untouched, and
// so does a later part behind it.
QueuedParts readQueue(const QString& hostPath, const QStringList& sections) {
    QueuedParts queue;
    const QString out = hostPath + QStringLiteral("OUT/");
    for (const QString& name : host::listFiles(out, u"*.ORD").value_or(QStringList())) {
        const QString index = indexPartner(out, name);
        const QString area = host::pickAreaOf(name);
        if (std::none_of(sections.begin(), sections.end(),
                         [&](const QString& s) { return listsArea(s, area); })) {
            queue.untaken.insert(name, {QStringLiteral("no station's section lists area ") + area,
                                        false, bytesOf(out + name), index, bytesOf(out + index)});
            continue;
        }
        OrderPart part;
        QString error;
        if (readOrderPart(out + name, out + index, name, part, &error))
            error = claimRefusal(name, part.customerLine);
        if (error.isEmpty())
            queue.parts.insert(name, part);
        else
            queue.untaken.insert(name,
                                 {error, true, bytesOf(out + name), index, bytesOf(out + index)});
    }
    for (bool blocked = true; blocked;) {
        blocked = false;
        for (auto it = queue.parts.begin(); it != queue.parts.end();) {
            const QString earlier = host::previousPartPrefix(it.key());
            const auto refused = std::find_if(
                queue.untaken.keyBegin(), queue.untaken.keyEnd(),
                [&](const QString& n) { return !earlier.isEmpty() && n.startsWith(earlier); });
            if (refused == queue.untaken.keyEnd()) {
                ++it;
                continue;
            }
            const QString index = indexPartner(out, it.key());
            queue.untaken.insert(it.key(), {QStringLiteral("waits for ") + *refused, false,
                                            bytesOf(out + it.key()), index, bytesOf(out + index)});
            it = queue.parts.erase(it);
            blocked = true;
        }
    }
    return queue;
}

// The section a station's database sets (the last row of setting 14, as the
// station reads its settings); "ALL" without one.
QString sectionOf(const QString& programFolder) {
    auto db = store::Database::open(programFolder + QStringLiteral("tarvo.mdb"));
    auto rows = db ? db->select(QStringLiteral("SELECT Option_Value FROM Options WHERE "
                                               "Option_ID=? ORDER BY rowid DESC LIMIT 1"),
                                {int(store::WorkSectionOption)})
                   : std::nullopt;
    return rows && !rows->empty() ? rows->front().value(0).toString() : QStringLiteral("ALL");
}

// The parts no station may take, for the stations: they never wait for them.
bool writeStaying(const QString& path, const QMap<QString, UntakenPart>& untaken) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (auto it = untaken.begin(); it != untaken.end(); ++it)
        if (!it->refused)
            file.write(it.key().toUtf8() + '\n');
    return true;
}

// One station process and what the fleet knows of it.
struct StationSlot {
    StationRecord record;
    User user;
    QString section; // the pick areas it lists: "ALL" or one area
    QProcess* process = nullptr;
    QByteArray partial;
    bool finished = false;
    bool killedByUs = false;
    int exitCode = 0;
    // A kill waiting for its moment in this order part.
    QString armedPart;
    int eventsLeft = -1;
    QString lastEvent; // what the station said last: where a kill lands
};

class Fleet : public QObject {
public:
    Fleet(const FleetOptions& options, QString hostPath, QueuedParts queue,
          QSet<QString> earlierReturns, QList<StationSlot> stations,
          QProcessEnvironment environment)
        : options_(options), hostPath_(std::move(hostPath)), parts_(std::move(queue.parts)),
          untaken_(std::move(queue.untaken)), earlierReturns_(std::move(earlierReturns)),
          slots_(std::move(stations)), environment_(std::move(environment)),
          random_(options.seed ^ 0x5eed) {}

    int run();

private:
    void start(int i);
    void readEvents(int i);
    void handle(int i, const QStringList& words);
    void armKill(int i, const QString& part);
    void countEvent(int i, const QString& event, const QString& part);
    void fire(int i, const QString& part);
    void finished(int i, int exitCode, QProcess::ExitStatus status);
    void printOrderLine(int i, const QString& part);
    int finish();

    const FleetOptions& options_;
    QString hostPath_;
    QMap<QString, OrderPart> parts_;
    QMap<QString, UntakenPart> untaken_;
    QSet<QString> earlierReturns_;
    QList<StationSlot> slots_;
    QProcessEnvironment environment_; // of every station process
    QRandomGenerator random_;
    QSet<QString> killed_;
    QMap<QString, int> killsOf_;
    QMap<QString, int> releasesOf_;
    QMap<QString, qint64> startedAt_;
    QSet<QString> done_;
    QStringList processProblems_;
    QElapsedTimer clock_;
    int kills_ = 0;
    QMap<QString, int> killsAfter_;
    int missedKills_ = 0;
    int releases_ = 0;
    bool timedOut_ = false;
};

void Fleet::start(int i) {
    StationSlot& slot = slots_[i];
    slot.killedByUs = false;
    slot.partial.clear();
    QStringList args{QStringLiteral("--run-station"),
                     QString::number(slot.record.index),
                     QStringLiteral("--program"),
                     slot.record.programFolder,
                     QStringLiteral("--journal"),
                     slot.record.journalPath,
                     QStringLiteral("--user"),
                     slot.user.id,
                     QStringLiteral("--picker"),
                     options_.picker == PickerKind::Exact ? QStringLiteral("exact")
                                                          : QStringLiteral("realistic"),
                     QStringLiteral("--seed"),
                     QString::number(options_.seed),
                     QStringLiteral("--release"),
                     QString::number(options_.releaseShare)};
    if (options_.verbose)
        args << QStringLiteral("--verbose");
    slot.process->setProcessEnvironment(environment_);
    slot.process->start(QCoreApplication::applicationFilePath(), args);
    // The password goes through a pipe, never onto a command line.
    slot.process->write(slot.user.password.toUtf8() + '\n');
    slot.process->closeWriteChannel();
}

void Fleet::readEvents(int i) {
    StationSlot& slot = slots_[i];
    slot.partial += slot.process->readAllStandardOutput();
    qsizetype end;
    while ((end = slot.partial.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(slot.partial.left(end));
        slot.partial.remove(0, end + 1);
        if (options_.verbose)
            QTextStream(stderr) << "station " << slot.record.index << ": " << line << Qt::endl;
        const QStringList words = line.split(u' ');
        if (words.value(0) != u"problem")
            slot.lastEvent = words.value(0);
        handle(i, words);
    }
}

void Fleet::handle(int i, const QStringList& words) {
    const QString event = words.value(0);
    const QString part = words.value(1);
    if (event == u"accepting") {
        startedAt_.insert(part, startedAt_.value(part, clock_.elapsed()));
        armKill(i, part);
    } else if (event == u"releasing") {
        ++releases_;
        ++releasesOf_[part];
    } else if (event == u"done") {
        done_.insert(part);
        printOrderLine(i, part);
    } else if (event == u"refused") {
        out() << "station " << slots_[i].record.index << " refused " << part << Qt::endl;
    } else if (event == u"problem") {
        out() << "station " << slots_[i].record.index << ": problem: " << words.mid(1).join(u' ')
              << Qt::endl;
    }
    countEvent(i, event, part);
}

// The share of order files asked for is killed once, at a random event of
// the order and a random few milliseconds after it. Which files is decided
// by their names, so that an order another station took first keeps its
// kill; a kill whose moment passed with its order goes to the next one.
void Fleet::armKill(int i, const QString& part) {
    StationSlot& slot = slots_[i];
    if (!slot.armedPart.isEmpty() && slot.armedPart != part)
        slot.armedPart.clear(); // another station claimed that one first
    if (options_.killShare <= 0 || killed_.contains(part) || slot.armedPart == part)
        return;
    if (unitShare(stableHash(part, options_.seed ^ 0x4b111)) >= options_.killShare) {
        if (missedKills_ == 0)
            return;
        --missedKills_;
    }
    slot.armedPart = part;
    slot.eventsLeft = int(random_.bounded(quint32(parts_.value(part).lines.size() + 3)));
}

void Fleet::countEvent(int i, const QString& event, const QString& part) {
    StationSlot& slot = slots_[i];
    if (slot.armedPart.isEmpty() || part != slot.armedPart)
        return;
    if (event == u"done" || event == u"refused") {
        slot.armedPart.clear(); // the moment passed without a kill
        ++missedKills_;
        return;
    }
    // The end of the order is the last chance: its completion or release.
    if (slot.eventsLeft-- <= 0 || event == u"finalize" || event == u"releasing")
        fire(i, part);
}

void Fleet::fire(int i, const QString& part) {
    const int delay = int(random_.bounded(4));
    slots_[i].eventsLeft = -1;
    QTimer::singleShot(delay, this, [this, i, part] {
        StationSlot& slot = slots_[i];
        if (slot.armedPart != part || slot.process->state() != QProcess::Running)
            return;
        slot.armedPart.clear();
        killed_.insert(part);
        slot.killedByUs = true;
        slot.process->kill(); // SIGKILL
        ++kills_;
        ++killsOf_[part];
        ++killsAfter_[slot.lastEvent];
    });
}

void Fleet::finished(int i, int exitCode, QProcess::ExitStatus status) {
    StationSlot& slot = slots_[i];
    readEvents(i);
    if (slot.killedByUs && !timedOut_) {
        slot.armedPart.clear();
        start(i); // the battery is back: the station starts again
        return;
    }
    slot.finished = true;
    slot.exitCode = status == QProcess::NormalExit ? exitCode : -1;
    if (slot.exitCode != 0 && !timedOut_)
        processProblems_ << QStringLiteral("station %1 ended with status %2")
                                .arg(slot.record.index)
                                .arg(slot.exitCode);
    if (std::all_of(slots_.begin(), slots_.end(), [](const StationSlot& s) { return s.finished; }))
        QCoreApplication::exit(0);
}

void Fleet::printOrderLine(int i, const QString& part) {
    const auto name = host::parseOrderFileName(part);
    const OrderPart order = parts_.value(part);
    QString line = QStringLiteral("order %1").arg(order.orderNumber);
    if (name)
        line += QStringLiteral(" part %1/%2 area %3")
                    .arg(name->partNumber)
                    .arg(name->partCount)
                    .arg(name->pickArea);
    line += QStringLiteral(": station %1, %2 line%3, %4 s")
                .arg(slots_[i].record.index)
                .arg(order.lines.size())
                .arg(order.lines.size() == 1 ? "" : "s")
                .arg(double(clock_.elapsed() - startedAt_.value(part, 0)) / 1000.0, 0, 'f', 2);
    if (killsOf_.value(part) > 0)
        line += QStringLiteral(", killed %1x").arg(killsOf_.value(part));
    if (releasesOf_.value(part) > 0)
        line += QStringLiteral(", released %1x").arg(releasesOf_.value(part));
    out() << line << Qt::endl;
}

int Fleet::run() {
    clock_.start();
    for (int i = 0; i < slots_.size(); ++i) {
        auto* process = new QProcess(this);
        // What a station says on stderr (its screens with --verbose, or why
        // it failed) goes straight through.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setReadChannel(QProcess::StandardOutput);
        slots_[i].process = process;
        connect(process, &QProcess::readyReadStandardOutput, this, [this, i] { readEvents(i); });
        connect(process, &QProcess::finished, this,
                [this, i](int code, QProcess::ExitStatus status) { finished(i, code, status); });
        start(i);
    }
    QTimer::singleShot(options_.timeoutSeconds * 1000, this, [this] {
        timedOut_ = true;
        processProblems_
            << QStringLiteral("the fleet ran out of time (%1 s)").arg(options_.timeoutSeconds);
        for (StationSlot& slot : slots_)
            if (slot.process->state() != QProcess::NotRunning)
                slot.process->kill();
    });
    QCoreApplication::exec();
    return finish();
}

int Fleet::finish() {
    const double seconds = double(clock_.elapsed()) / 1000.0;
    const QList<StationRecord> records = [&] {
        QList<StationRecord> r;
        for (const StationSlot& s : slots_)
            r << s.record;
        return r;
    }();
    QList<CheckResult> results = checkFleet(hostPath_, parts_, untaken_, records, earlierReturns_);
    results.prepend({QStringLiteral("every station ended well"), processProblems_});
    int problems = 0;
    out() << "checks:" << Qt::endl;
    for (const CheckResult& r : results) {
        problems += int(r.problems.size());
        out() << "  " << r.name << ": "
              << (r.problems.isEmpty() ? QStringLiteral("ok")
                                       : QStringLiteral("FAILED (%1)").arg(r.problems.size()))
              << Qt::endl;
        for (qsizetype p = 0; p < std::min<qsizetype>(r.problems.size(), 12); ++p)
            out() << "    " << r.problems[p] << Qt::endl;
    }
    QSet<qint32> orders;
    for (const OrderPart& part : parts_)
        orders.insert(part.orderNumber);
    const double perMinute = seconds > 0 ? double(done_.size()) * 60.0 / seconds : 0;
    out() << QStringLiteral("orders per minute: %1 (%2 order files in %3 s)")
                 .arg(perMinute, 0, 'f', 1)
                 .arg(done_.size())
                 .arg(seconds, 0, 'f', 1)
          << Qt::endl;
    if (kills_ > 0) {
        QStringList where;
        for (auto it = killsAfter_.begin(); it != killsAfter_.end(); ++it)
            where << QStringLiteral("%1 after \"%2\"").arg(it.value()).arg(it.key());
        out() << "kills: " << where.join(u", ") << Qt::endl;
    }
    out() << QStringLiteral("tarvo-fleet: %1: %2 orders in %3 order files (%4 left in the queue), "
                            "%5 stations, %6 kills survived, %7 releases, %8 problems, "
                            "%9 orders/min")
                 .arg(problems == 0 ? QStringLiteral("PASS") : QStringLiteral("FAIL"))
                 .arg(orders.size())
                 .arg(parts_.size())
                 .arg(untaken_.size())
                 .arg(slots_.size())
                 .arg(kills_)
                 .arg(releases_)
                 .arg(problems)
                 .arg(perMinute, 0, 'f', 1)
          << Qt::endl;
    return problems == 0 ? 0 : 1;
}

} // namespace

int runFleet(const FleetOptions& options) {
    std::unique_ptr<QTemporaryDir> temporary;
    QString work = options.workFolder;
    if (work.isEmpty()) {
        temporary = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/tarvo-fleet-XXXXXX");
        if (!temporary->isValid())
            return failSetup("cannot create a temporary folder");
        temporary->setAutoRemove(false);
        work = temporary->path();
    } else if (!QDir().mkpath(work) || !QDir(work).isEmpty()) {
        return failSetup("the work folder must be new or empty: " + work);
    }
    work = QDir(work).absolutePath() + u'/';
    out() << "work folder: " << work << Qt::endl;

    QString hostPath;
    if (options.hostFolder.isEmpty()) {
        hostPath = work + QStringLiteral("host/");
        tools::HostOptions host;
        host.orders = options.orders;
        host.seed = options.seed;
        QString error;
        tools::generateHost(hostPath, host, &error);
        if (!error.isEmpty())
            return failSetup(error);
        if (readUsers(hostPath).size() < options.stations &&
            !addPickers(hostPath, options.stations))
            return failSetup("cannot add pickers to eu.dat");
    } else {
        hostPath = QDir(options.hostFolder).absolutePath() + u'/';
        if (!QDir(hostPath + QStringLiteral("OUT")).exists())
            return failSetup("no OUT folder in " + hostPath);
    }
    const QList<User> users = readUsers(hostPath);
    if (users.size() < options.stations)
        return failSetup(QStringLiteral("eu.dat lists %1 users for %2 stations")
                             .arg(users.size())
                             .arg(options.stations));

    const QStringList returned = QDir(hostPath + "RTN").entryList(QDir::Files | QDir::Hidden);
    const QSet<QString> earlierReturns(returned.begin(), returned.end());

    QList<StationSlot> stationSlots;
    for (int k = 1; k <= options.stations; ++k) {
        StationSlot slot;
        slot.user = users[k - 1];
        const bool given = !options.stationFolder.isEmpty();
        slot.record = {k, slot.user.number,
                       given ? QDir(options.stationFolder).absolutePath() + u'/'
                             : work + QStringLiteral("stations/s%1/").arg(k),
                       work + QStringLiteral("journal-s%1.log").arg(k)};
        if (given && !QFileInfo::exists(slot.record.programFolder + QStringLiteral("tarvo.mdb")))
            return failSetup("no station database tarvo.mdb in " + slot.record.programFolder);
        QString log;
        QTextStream logStream(&log);
        // A station folder of the user's keeps its own program and database.
        provision::StationSetup setup{slot.record.programFolder, hostPath, true, !given};
        const int status = provision::setUpStation(setup, logStream);
        if (status == provision::setUpWithMessages)
            out() << QStringLiteral("station %1: the reference refresh showed messages (above)")
                         .arg(k)
                  << Qt::endl;
        else if (status != 0)
            return failSetup(QStringLiteral("station %1 could not be set up: %2").arg(k).arg(log));
        if (!options.sections.isEmpty() &&
            !store::saveSetting(slot.record.programFolder + QStringLiteral("tarvo.mdb"),
                                store::WorkSectionOption,
                                options.sections[(k - 1) % options.sections.size()]))
            return failSetup(QStringLiteral("cannot set the section of station %1").arg(k));
        slot.section = sectionOf(slot.record.programFolder);
        stationSlots << slot;
    }
    QStringList sections;
    for (const StationSlot& slot : stationSlots)
        sections << slot.section;
    QueuedParts queue = readQueue(hostPath, sections);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString staying = work + QStringLiteral("staying.txt");
    if (!writeStaying(staying, queue.untaken))
        return failSetup("cannot write " + staying);
    environment.insert(QStringLiteral("TARVO_FLEET_STAYING"), staying);
    out() << QStringLiteral("%1 order files in the queue, %2 stations (%3 picker, section%4 %5)")
                 .arg(queue.parts.size() + queue.untaken.size())
                 .arg(options.stations)
                 .arg(options.picker == PickerKind::Exact ? "exact" : "realistic")
                 .arg(sections.size() == 1 ? "" : "s")
                 .arg(sections.join(u", "))
          << Qt::endl;
    for (auto it = queue.untaken.begin(); it != queue.untaken.end(); ++it)
        out() << QStringLiteral("  %1 is to stay in the queue: %2").arg(it.key(), it->reason)
              << Qt::endl;

    Fleet fleet(options, hostPath, std::move(queue), earlierReturns, stationSlots,
                std::move(environment));
    const int status = fleet.run();
    if (temporary && status == 0)
        temporary->remove();
    else
        out() << "the host and station folders stay in " << work << Qt::endl;
    return status;
}

} // namespace tarvo::fleet
