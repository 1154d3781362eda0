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
    for (const QString& name : host::listFiles(out, u"*.ORD").valueOr(QStringList())) {
        const QString index = indexPartner(out, name);
        const QString area = host::QueueName::pickAreaOf(name);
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
            const auto part = host::QueueName::parse(it.key());
            const QString earlier = part ? part->previousPartPrefix() : QString();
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
    const auto section = db ? store::storedSetting(*db, store::WorkSectionOption)
                            : Result<std::optional<QString>>(Failure());
    return section && *section ? **section : QStringLiteral("ALL");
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
    int life = 0;      // its starts so far
    qint64 startedAt = 0;
    bool heard = false; // it said something in this life
    int startKills = 0; // kills in a row before it got anywhere
    // A second process started on the same program folder while this one
    // runs: the station must refuse it.
    QProcess* second = nullptr;
    int secondLife = 0; // the life of the first it was started beside
    QByteArray secondPartial;
    QStringList secondActs; // what it did that only the folder's one station may do
    QString secondSaid;     // the last problem it told: why it stopped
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
    QStringList stationArgs(const StationSlot& slot, const QString& journal) const;
    QProcessEnvironment environmentOf(const StationSlot& slot, int process) const;
    void killAnywhere(int i);
    void killNow(int i, int life, const QString& part);
    void startSecond(int i, int life);
    void readSecond(int i);
    void secondFinished(int i, int exitCode, QProcess::ExitStatus status);
    void collectSoon();
    void collect();
    void endWhenAllEnded();
    QStringList summaryLines() const;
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
    double startupMs_ = 60; // how long a start takes until the station says something
    QList<CollectedReturn> collected_;
    int hostFaults_ = 0; // host steps the stations saw fail under injected faults
    int secondStarts_ = 0;
    int secondRefused_ = 0;
    int secondUnjudged_ = 0; // the first station ended meanwhile
    QString refusalWords_;
    QStringList secondProblems_;
};

QStringList Fleet::stationArgs(const StationSlot& slot, const QString& journal) const {
    QStringList args{QStringLiteral("--run-station"),
                     QString::number(slot.record.index),
                     QStringLiteral("--program"),
                     slot.record.programFolder,
                     QStringLiteral("--journal"),
                     journal,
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
    return args;
}

// Each process of a station draws its own faults, from the run's seed.
QProcessEnvironment Fleet::environmentOf(const StationSlot& slot, int process) const {
    QProcessEnvironment environment = environment_;
    if (options_.faultRate > 0)
        environment.insert(
            QStringLiteral("TARVO_FAULT_RANDOM"),
            QStringLiteral("%1:%2:%3:%4")
                .arg(stableHash(QStringLiteral("faults %1 %2").arg(slot.record.index).arg(process),
                                options_.seed))
                .arg(options_.faultRate)
                .arg(options_.faultKinds, hostPath_));
    return environment;
}

void Fleet::start(int i) {
    StationSlot& slot = slots_[i];
    slot.killedByUs = false;
    slot.partial.clear();
    ++slot.life;
    slot.lastEvent = QStringLiteral("start");
    slot.startedAt = clock_.elapsed();
    slot.heard = false;
    slot.process->setProcessEnvironment(environmentOf(slot, slot.life));
    slot.process->start(QCoreApplication::applicationFilePath(),
                        stationArgs(slot, slot.record.journalPath));
    // The password goes through a pipe, never onto a command line.
    slot.process->write(slot.user.password.toUtf8() + '\n');
    slot.process->closeWriteChannel();
    // A kill at any moment of the new life: its recovery, its "Return
    // Order", its first claim. Three in a row at most, so that it gets on.
    if (options_.killAnywhereShare > 0 && slot.startKills < 3 &&
        random_.generateDouble() < options_.killAnywhereShare)
        killAnywhere(i);
    if (options_.secondStartShare > 0 && !slot.second &&
        random_.generateDouble() < options_.secondStartShare) {
        const int life = slot.life;
        QTimer::singleShot(int(random_.bounded(quint32(std::max(50.0, 8 * startupMs_)))), this,
                           [this, i, life] { startSecond(i, life); });
    }
}

// Kills the station at a random moment within about twice the time a start
// takes to say something.
void Fleet::killAnywhere(int i) {
    const int life = slots_[i].life;
    const int delay = int(random_.bounded(quint32(std::max(10.0, 2 * startupMs_))));
    QTimer::singleShot(delay, this, [this, i, life] {
        if (slots_[i].life == life)
            ++slots_[i].startKills;
        killNow(i, life, QString());
    });
}

// SIGKILL, unless the life has ended meanwhile. A second process on the
// folder is let end first: its start must meet the first one running.
void Fleet::killNow(int i, int life, const QString& part) {
    StationSlot& slot = slots_[i];
    if (slot.life != life || slot.process->state() != QProcess::Running || timedOut_)
        return;
    if (slot.second) {
        QTimer::singleShot(5, this, [this, i, life, part] { killNow(i, life, part); });
        return;
    }
    slot.armedPart.clear();
    if (!part.isEmpty()) {
        killed_.insert(part);
        ++killsOf_[part];
    }
    slot.killedByUs = true;
    slot.process->kill(); // SIGKILL
    ++kills_;
    ++killsAfter_[slot.lastEvent];
}

// The whole lines a process has written since the last call; a line not yet
// ended waits in `partial`.
QStringList wholeLines(QProcess* process, QByteArray& partial) {
    partial += process->readAllStandardOutput();
    QStringList lines;
    qsizetype end;
    while ((end = partial.indexOf('\n')) >= 0) {
        lines << QString::fromUtf8(partial.left(end));
        partial.remove(0, end + 1);
    }
    return lines;
}

// What a second process may not do beside the folder's running station.
bool onlyTheStationDoes(const QString& event) {
    static const QStringList events = {"accepting", "claim",     "resume",  "finalize",
                                       "done",      "releasing", "released"};
    return events.contains(event);
}

void Fleet::startSecond(int i, int life) {
    StationSlot& slot = slots_[i];
    if (slot.life != life || slot.second || slot.process->state() != QProcess::Running || timedOut_)
        return;
    // The folder is the first process's once it has said something other
    // than that it was refused: before that, a second start may be the one
    // that gets it, rightly.
    // Nor once it is killed: the kill may not have been seen to end yet.
    if (slot.lastEvent == u"in-use" || slot.killedByUs)
        return;
    if (!slot.heard) {
        QTimer::singleShot(20, this, [this, i, life] { startSecond(i, life); });
        return;
    }
    ++secondStarts_;
    auto* process = new QProcess(this);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    slot.second = process;
    slot.secondLife = life;
    slot.secondPartial.clear();
    slot.secondActs.clear();
    slot.secondSaid.clear();
    connect(process, &QProcess::readyReadStandardOutput, this, [this, i] { readSecond(i); });
    connect(process, &QProcess::finished, this,
            [this, i](int code, QProcess::ExitStatus status) { secondFinished(i, code, status); });
    process->setProcessEnvironment(environmentOf(slot, 1000 + secondStarts_));
    process->start(
        QCoreApplication::applicationFilePath(),
        stationArgs(
            slot, QStringLiteral("%1.second-%2").arg(slot.record.journalPath).arg(secondStarts_)));
    process->write(slot.user.password.toUtf8() + '\n');
    process->closeWriteChannel();
    // A guard that keeps the second start waiting is no refusal either.
    QTimer::singleShot(30000, process, [this, i, process] {
        if (slots_[i].second == process && process->state() == QProcess::Running) {
            slots_[i].secondActs << QStringLiteral("still running after 30 s");
            process->kill();
        }
    });
}

void Fleet::readSecond(int i) {
    StationSlot& slot = slots_[i];
    for (const QString& line : wholeLines(slot.second, slot.secondPartial)) {
        if (options_.verbose)
            QTextStream(stderr) << "station " << slot.record.index << " (second): " << line
                                << Qt::endl;
        const QString event = line.section(u' ', 0, 0);
        if (event == u"problem" || event == u"in-use")
            slot.secondSaid = line.section(u' ', 1);
        if (onlyTheStationDoes(event) && slot.secondActs.isEmpty()) {
            slot.secondActs << line;
            slot.second->kill(); // no more of it: the run has failed
        }
    }
}

void Fleet::secondFinished(int i, int exitCode, QProcess::ExitStatus status) {
    StationSlot& slot = slots_[i];
    readSecond(i);
    QProcess* process = slot.second;
    slot.second = nullptr;
    process->deleteLater();
    const bool firstRan =
        slot.life == slot.secondLife && slot.process->state() == QProcess::Running;
    const QString who = QStringLiteral("station %1's second start").arg(slot.record.index);
    if (!slot.secondActs.isEmpty()) {
        secondProblems_ << QStringLiteral("%1 beside the running station: %2")
                               .arg(who, slot.secondActs.join(u"; "));
    } else if (!firstRan) {
        ++secondUnjudged_;
    } else if (status == QProcess::NormalExit && exitCode != 0) {
        ++secondRefused_;
        if (refusalWords_.isEmpty())
            refusalWords_ = slot.secondSaid;
    } else {
        secondProblems_ << QStringLiteral("%1 was not refused: it ended with status %2")
                               .arg(who)
                               .arg(status == QProcess::NormalExit ? exitCode : -1);
    }
    endWhenAllEnded();
}

// The host collects return files at random moments. Only the return file of
// an order's last part (a single part is its own last) is collected: the
// station lets a later part be claimed only while its earlier part's return
// file is in RTN, so a host that took that file away would hold the later
// part back for good. A real host does the same: it takes an order once it
// is complete, that is once its last part has come back.
void Fleet::collectSoon() {
    QTimer::singleShot(int(5 + random_.bounded(200)), this, [this] {
        collect();
        collectSoon();
    });
}

void Fleet::collect() {
    const QString rtn = hostPath_ + QStringLiteral("RTN/");
    const QString to = options_.collectFolder;
    for (const QString& name : QDir(rtn).entryList(QDir::Files)) {
        const auto part =
            host::QueueName::parse(host::QueueName::queueNameOf(name, QStringLiteral(".ORD")));
        if (earlierReturns_.contains(name) || !part || part->partNumber < part->partCount ||
            unitShare(stableHash(name + QStringLiteral("#collect"), options_.seed)) >=
                options_.collectShare)
            continue;
        const QString path =
            to + QStringLiteral("%1-%2").arg(collected_.size() + 1, 4, 10, QChar('0')).arg(name);
        if (QFile::rename(rtn + name, path))
            collected_ << CollectedReturn{name, path};
    }
}

void Fleet::readEvents(int i) {
    StationSlot& slot = slots_[i];
    for (const QString& line : wholeLines(slot.process, slot.partial)) {
        if (options_.verbose)
            QTextStream(stderr) << "station " << slot.record.index << ": " << line << Qt::endl;
        const QStringList words = line.split(u' ');
        if (!slot.heard) {
            slot.heard = true;
            startupMs_ = (3 * startupMs_ + double(clock_.elapsed() - slot.startedAt)) / 4;
        }
        if (words.value(0) != u"problem")
            slot.lastEvent = words.value(0);
        if (words.value(0) == u"claim" || words.value(0) == u"done" ||
            words.value(0) == u"released")
            slot.startKills = 0;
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
        // The station starts again and returns the order: a kill may land
        // anywhere in that "Return Order".
        if (options_.killAnywhereShare > 0 && random_.generateDouble() < options_.killAnywhereShare)
            killAnywhere(i);
    } else if (event == u"done") {
        done_.insert(part);
        printOrderLine(i, part);
    } else if (event == u"refused") {
        out() << "station " << slots_[i].record.index << " refused " << part << Qt::endl;
    } else if (event == u"fault") {
        ++hostFaults_;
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
    const int life = slots_[i].life;
    QTimer::singleShot(delay, this, [this, i, part, life] {
        if (slots_[i].armedPart == part)
            killNow(i, life, part);
    });
}

void Fleet::finished(int i, int exitCode, QProcess::ExitStatus status) {
    StationSlot& slot = slots_[i];
    readEvents(i);
    if (slot.killedByUs && !timedOut_) {
        slot.armedPart.clear();
        // Stopped while it finalized: the host may take the return file
        // away before the station is back.
        if (options_.collectShare > 0 && slot.lastEvent == u"finalize")
            collect();
        start(i); // the battery is back: the station starts again
        return;
    }
    // Started again while its second start still held the folder: refused,
    // as a picker's start would be; the picker starts it again.
    if (status == QProcess::NormalExit && exitCode == 3 && !timedOut_) {
        QTimer::singleShot(50, this, [this, i] { start(i); });
        return;
    }
    slot.finished = true;
    slot.exitCode = status == QProcess::NormalExit ? exitCode : -1;
    if (slot.exitCode != 0 && !timedOut_)
        processProblems_ << QStringLiteral("station %1 ended with status %2")
                                .arg(slot.record.index)
                                .arg(slot.exitCode);
    if (slot.second) // not judged: the station it met is gone
        slot.second->kill();
    endWhenAllEnded();
}

void Fleet::endWhenAllEnded() {
    if (std::all_of(slots_.begin(), slots_.end(),
                    [](const StationSlot& s) { return s.finished && !s.second; }))
        QCoreApplication::exit(0);
}

void Fleet::printOrderLine(int i, const QString& part) {
    const auto name = host::QueueName::parse(part);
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
    if (options_.collectShare > 0)
        collectSoon();
    QTimer::singleShot(options_.timeoutSeconds * 1000, this, [this] {
        timedOut_ = true;
        processProblems_
            << QStringLiteral("the fleet ran out of time (%1 s)").arg(options_.timeoutSeconds);
        for (StationSlot& slot : slots_) {
            if (slot.process->state() != QProcess::NotRunning)
                slot.process->kill();
            if (slot.second)
                slot.second->kill();
        }
    });
    QCoreApplication::exec();
    return finish();
}

// What the run made happen beyond the orders: where the kills landed, the
// second starts, the collected return files and the injected faults.
QStringList Fleet::summaryLines() const {
    QStringList lines;
    if (kills_ > 0) {
        QStringList where;
        for (auto it = killsAfter_.begin(); it != killsAfter_.end(); ++it)
            where << QStringLiteral("%1 after \"%2\"").arg(it.value()).arg(it.key());
        lines << "kills: " + where.join(u", ");
    }
    if (secondStarts_ > 0)
        lines << QStringLiteral("second starts: %1, refused %2, %3 met no running station%4")
                     .arg(secondStarts_)
                     .arg(secondRefused_)
                     .arg(secondUnjudged_)
                     .arg(refusalWords_.isEmpty() ? QString()
                                                  : QStringLiteral(" (\"%1\")").arg(refusalWords_));
    if (options_.collectShare > 0)
        lines << QStringLiteral("return files collected by the host: %1").arg(collected_.size());
    if (options_.faultRate > 0) {
        QFile log(options_.faultLog);
        QMap<QString, int> kinds;
        if (log.open(QIODevice::ReadOnly))
            for (const QByteArray& line : log.readAll().split('\n'))
                if (!line.isEmpty())
                    ++kinds[QString::fromUtf8(line.split(' ').value(1))];
        QStringList counted;
        for (auto it = kinds.begin(); it != kinds.end(); ++it)
            counted << QStringLiteral("%1 %2").arg(it.value()).arg(it.key());
        lines << "faults injected: " +
                     (counted.isEmpty() ? QStringLiteral("none") : counted.join(u", ")) +
                     QStringLiteral("; host steps that failed for the picker: %1").arg(hostFaults_);
    }
    return lines;
}

int Fleet::finish() {
    const double seconds = double(clock_.elapsed()) / 1000.0;
    const QList<StationRecord> records = [&] {
        QList<StationRecord> r;
        for (const StationSlot& s : slots_)
            r << s.record;
        return r;
    }();
    QList<CheckResult> results =
        checkFleet(hostPath_, parts_, untaken_, records, earlierReturns_, collected_);
    results.prepend({QStringLiteral("every station ended well"), processProblems_});
    if (options_.secondStartShare > 0)
        results.append({QStringLiteral("every second start on a station's folder refused, "
                                       "none claimed or finalized"),
                        secondProblems_});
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
    for (const QString& line : summaryLines())
        out() << line << Qt::endl;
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

// The fault library: given, or where the build puts it beside the fleet.
QString faultLibraryPath(const FleetOptions& options) {
    if (!options.faultLibrary.isEmpty())
        return QFileInfo(options.faultLibrary).absoluteFilePath();
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral("../tests/bin/libtarvo_fault_shim.so"));
}

// The environment of the station processes: the fault library preloaded
// when the run asks for faults or an emulated share. The address
// sanitizer refuses a library preloaded before it unless told not to check.
std::optional<QProcessEnvironment> stationEnvironment(const FleetOptions& options,
                                                      const QString& hostPath) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (options.faultRate <= 0 && !options.emulateShare)
        return environment;
    const QString library = faultLibraryPath(options);
    if (!QFileInfo::exists(library))
        return std::nullopt;
    environment.insert(QStringLiteral("LD_PRELOAD"), library);
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       QStringLiteral("verify_asan_link_order=0:detect_leaks=0"));
    if (options.emulateShare)
        environment.insert(QStringLiteral("TARVO_FAULT_SHARE"), hostPath);
    if (options.faultRate > 0)
        environment.insert(QStringLiteral("TARVO_FAULT_RANDOM_LOG"), options.faultLog);
    return environment;
}

int runFleet(const FleetOptions& requested) {
    FleetOptions options = requested;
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
    options.faultLog = work + QStringLiteral("faults.log");
    auto environment = stationEnvironment(options, hostPath);
    if (!environment)
        return failSetup("no fault library at " + faultLibraryPath(options) + " (--fault-library)");
    options.collectFolder = work + QStringLiteral("collected/");
    if (options.collectShare > 0 && !QDir().mkpath(options.collectFolder))
        return failSetup("cannot create " + options.collectFolder);
    environment->insert(QStringLiteral("TARVO_FLEET_COLLECTED"), options.collectFolder);
    const QString staying = work + QStringLiteral("staying.txt");
    if (!writeStaying(staying, queue.untaken))
        return failSetup("cannot write " + staying);
    environment->insert(QStringLiteral("TARVO_FLEET_STAYING"), staying);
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
                std::move(*environment));
    const int status = fleet.run();
    if (temporary && status == 0)
        temporary->remove();
    else
        out() << "the host and station folders stay in " << work << Qt::endl;
    return status;
}

} // namespace tarvo::fleet
