// A station stopped after each host file operation of a step, and again
// after each operation of the recovery that follows, while a second station
// signed on with the same user number claims meanwhile: every pair of stops
// ends with the order part in exactly one place, or with the station saying
// that a person must act.
//
// One order part of a few lines; station A and station B, both user 11.
// For each step (the claim, the finalize, "Return Order") the step is first
// run whole with the fault library counting its operations (n); then for
// each k in 1..n station A runs it and is stopped right after operation k;
// its next start (the recovery) is counted (m), and run again stopped after
// each j in 1..m, and once whole (j = 0). Then B claims (--hold), A recovers
// whole, B and A pick until the queue is empty, and the end is checked: one
// return file in RTN, nothing of the part left in OUT or PND (hidden names
// included), the stores empty and nothing for the fleet's referee to find;
// or, short of that, no second completion and a word to the picker (a
// warning or failure shown, or a station that ended with a failure), which
// counts as an end that needs a person. Every pair runs on the local folder
// and on a host folder that answers as an SMB share (the fault library's
// TARVO_FAULT_SHARE). The test prints each pair that did not end whole, a
// summary of each step and the number of stop pairs tried.

#include "demo/host_generator.h"
#include "fleet/fleet_checks.h"
#include "fleet/order_files.h"
#include "host/queue_name.h"
#include "provision/provision.h"
#include "support/folder_tree.h"
#include "support/preloaded_environment.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarvo;
using tarvo::testing::copyTree;

namespace {

const QStringList recoverByReturn{"--pending", "return", "--recover-only"};
const QStringList recoverByResume{"--pending", "resume", "--finalize-only"};
const QStringList pickToTheEnd{"--pending", "resume"};

// What one run of a headless station did.
struct Run {
    bool stopped = false; // killed by the fault library
    int exitCode = 0;
    QStringList events;
    QStringList said() const { // what it told the picker or the caller went wrong
        QStringList words;
        for (const QString& e : events)
            if (e.startsWith("alert ") || e.startsWith("problem "))
                words << e;
        if (!stopped && exitCode != 0)
            words << QStringLiteral("exit %1").arg(exitCode);
        return words;
    }
    int count(const QString& event) const {
        return int(std::count_if(events.begin(), events.end(),
                                 [&](const QString& e) { return e.startsWith(event + ' '); }));
    }
};

// The work folder: `run/` holds the host folder and both station folders
// (the fault library counts the operations under it), `journals/` the
// stations' journals. Snapshots of both are taken and put back by name.
class Scene {
public:
    Scene() { QDir().mkpath(root_.path() + "/journals"); }

    QString run() const { return root_.path() + "/run/"; }
    QString host() const { return run() + "host/"; }
    QString station(char which) const { return run() + which + '/'; }
    QString journal(char which) const { return root_.path() + "/journals/" + which + ".log"; }
    QString file(const QString& name) const { return root_.path() + '/' + name; }

    void save(const QString& name) {
        QDir(file(name)).removeRecursively();
        QVERIFY(copyTree(run(), file(name) + "/run/"));
        QVERIFY(copyTree(root_.path() + "/journals/", file(name) + "/journals/"));
    }
    void restore(const QString& name) {
        QDir(run()).removeRecursively();
        QDir(root_.path() + "/journals/").removeRecursively();
        QVERIFY(copyTree(file(name) + "/run/", run()));
        QVERIFY(copyTree(file(name) + "/journals/", root_.path() + "/journals/"));
    }

    // One run of station A or B. `share`: the host folder answers as an SMB
    // share; `countTo`: the operations are listed there; `stopAfter`: the
    // station is stopped after that operation.
    Run station(char which, const QStringList& args, bool share, const QString& countTo = {},
                int stopAfter = 0) const {
        QProcessEnvironment env = testing::preloadedEnvironment(TARVO_FAULT_SHIM);
        env.insert("TARVO_FAULT_STOP_UNDER", run());
        if (share)
            env.insert("TARVO_FAULT_SHARE", host());
        if (!countTo.isEmpty()) {
            QFile::remove(countTo);
            env.insert("TARVO_FAULT_COUNT_TO", countTo);
        }
        if (stopAfter > 0)
            env.insert("TARVO_FAULT_STOP_AFTER", QString::number(stopAfter));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(TARVO_FLEET,
                      QStringList{"--run-station", which == 'a' ? "1" : "2", "--program",
                                  station(which), "--journal", journal(which), "--user",
                                  which == 'a' ? "ALEX" : "JAMIE", "--picker", "exact"} +
                          args);
        Run result;
        if (!process.waitForStarted()) {
            result.exitCode = -2;
            result.events << "problem the station did not start: " + process.errorString() +
                                 QStringLiteral(" (%1 open files)")
                                     .arg(QDir("/proc/self/fd").entryList(QDir::System).size());
            return result;
        }
        process.write(which == 'a' ? "1111\n" : "2222\n");
        process.closeWriteChannel();
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            result.events << "problem the run did not end within 120 s";
        }
        result.stopped = process.exitStatus() == QProcess::CrashExit;
        result.exitCode = process.exitCode();
        for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                result.events << QString::fromUtf8(line);
        return result;
    }

private:
    QTemporaryDir root_;
};

// The operations a counting run listed, one a line.
QStringList operations(const QString& countFile) {
    QFile file(countFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// "<k> <call> <path> [<path>]" with the paths relative to the work folder.
QString shortOperation(const QString& line, const QString& run) {
    return QString(line).replace(run, QString());
}

bool storeHoldsOrder(const QString& station) {
    const QString db = station + "tarvo.mdb";
    bool holds = false;
    {
        QSqlDatabase connection = QSqlDatabase::addDatabase("QSQLITE", "stop-pairs");
        connection.setDatabaseName(db);
        if (connection.open()) {
            QSqlQuery q(connection);
            holds = q.exec("SELECT count(*) FROM Order_Header") && q.next() && q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase("stop-pairs");
    return holds;
}

// Where the part is at the end: its files in OUT, PND and RTN (hidden ones
// too) and the stores that hold it.
struct Whereabouts {
    QStringList out, pnd, rtn;
    QStringList stores;
    QString text() const {
        QStringList parts;
        for (const QString& name : out)
            parts << "OUT/" + name;
        for (const QString& name : pnd)
            parts << "PND/" + name;
        for (const QString& name : rtn)
            parts << "RTN/" + name;
        for (const QString& store : stores)
            parts << "store of " + store;
        return parts.isEmpty() ? QStringLiteral("nowhere") : parts.join(", ");
    }
};

QStringList filesOf(const QString& folder, const QString& base) {
    QStringList found;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        const QString plain = name.startsWith('.') ? name.mid(1) : name;
        if (plain.startsWith(base, Qt::CaseInsensitive))
            found << name;
    }
    return found;
}

Whereabouts whereabouts(const Scene& scene, const QString& base) {
    Whereabouts w;
    w.out = filesOf(scene.host() + "OUT", base);
    w.pnd = filesOf(scene.host() + "PND", base);
    w.rtn = filesOf(scene.host() + "RTN", base);
    for (char which : {'a', 'b'})
        if (storeHoldsOrder(scene.station(which)))
            w.stores << QString(QChar(which)).toUpper();
    return w;
}

// How a pair of stops ended.
enum class Verdict {
    Whole,   // one return file, nothing left, the referee content
    Person,  // not finished, no second return, and a station said so
    Double,  // picked twice
    Silent,  // not finished and no station said so
    Referee, // finished, but the fleet's referee or a station's own check found a fault
};

const char* verdictName(Verdict v) {
    switch (v) {
    case Verdict::Whole:
        return "whole";
    case Verdict::Person:
        return "person needed";
    case Verdict::Double:
        return "DOUBLE PICK";
    case Verdict::Silent:
        return "SILENT STRAND";
    case Verdict::Referee:
        return "REFEREE";
    }
    return "";
}

} // namespace

class TestStopPairs : public QObject {
    Q_OBJECT

    Scene scene_;
    QMap<QString, fleet::OrderPart> parts_;
    QString base_; // the part's queue name without its extension
    int pairs_ = 0;
    QElapsedTimer clock_;

    // After the stops: B claims, A recovers whole, B and A pick until the
    // queue is empty; then the end is judged.
    Verdict finish(bool share, const QStringList& recovery, QList<Run> runs, QString* detail) {
        runs << scene_.station('b', {"--hold"}, share);
        runs << scene_.station('a', recovery, share);
        runs << scene_.station('b', pickToTheEnd, share);
        runs << scene_.station('a', pickToTheEnd, share);

        const Whereabouts where = whereabouts(scene_, base_);
        const QList<fleet::StationRecord> stations{
            {1, 11, scene_.station('a'), scene_.journal('a')},
            {2, 11, scene_.station('b'), scene_.journal('b')}};
        QStringList referee;
        for (const fleet::CheckResult& check :
             fleet::checkFleet(scene_.host(), parts_, {}, stations, {}))
            for (const QString& problem : check.problems)
                referee << problem;
        QStringList said;
        int done = 0;
        for (const Run& run : runs) {
            said << run.said();
            done += run.count("done");
        }
        said.removeDuplicates();
        *detail = where.text();
        if (!said.isEmpty())
            *detail += "; said: " + said.mid(0, 3).join(" | ");
        if (!referee.isEmpty())
            *detail += "; referee: " + referee.mid(0, 3).join(" | ");
        const bool twice = std::any_of(referee.begin(), referee.end(), [](const QString& p) {
            return p.contains("completed 2 times") || p.contains(" while station ");
        });
        if (where.rtn.size() > 1 || done > 1 || twice) {
            *detail += QStringLiteral("; %1 completions").arg(done);
            return Verdict::Double;
        }
        if (where.rtn.size() == 1 && where.out.isEmpty() && where.pnd.isEmpty() &&
            where.stores.isEmpty())
            return referee.isEmpty() ? Verdict::Whole : Verdict::Referee;
        return said.isEmpty() ? Verdict::Silent : Verdict::Person;
    }

private slots:
    // One order part of a few lines for pick area X, stations A and B of
    // user number 11 signed on and set to area X; snapshots of it queued
    // and of it held by A.
    void initTestCase() {
        clock_.start();
        tools::HostOptions options;
        options.orders = 2; // the first one spans every area, in parts
        options.minLines = 2;
        options.maxLines = 3;
        options.seed = 7;
        QString error;
        const QStringList written = tools::generateHost(scene_.host(), options, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const QString& name : QDir(scene_.host() + "OUT").entryList(QDir::Files))
            if (host::QueueName::orderDigitsOf(name) == "100101")
                QVERIFY(QFile::remove(scene_.host() + "OUT/" + name));
        const QStringList queued = QDir(scene_.host() + "OUT").entryList({"*.ORD"}, QDir::Files);
        QCOMPARE(queued.size(), 1);
        fleet::OrderPart part;
        const QString out = scene_.host() + "OUT/";
        QVERIFY2(fleet::readOrderPart(out + queued.first(),
                                      out + queued.first().chopped(4) + ".IDX", queued.first(),
                                      part, &error),
                 qPrintable(error));
        parts_.insert(queued.first(), part);
        base_ = queued.first().chopped(4);
        const QString area = queued.first().section('.', -2, -2);

        QFile users(scene_.host() + "eu.dat");
        QVERIFY(users.open(QIODevice::ReadOnly));
        QByteArray bytes = users.readAll();
        users.close();
        bytes.replace("~2222~12~", "~2222~11~"); // JAMIE takes ALEX's user number
        QVERIFY(users.open(QIODevice::WriteOnly | QIODevice::Truncate));
        users.write(bytes);
        users.close();

        for (char which : {'a', 'b'}) {
            QString log;
            QTextStream logStream(&log);
            QCOMPARE(provision::setUpStation({scene_.station(which), scene_.host(), true, false},
                                             logStream),
                     0);
            // The picker signs on and sets the station's area, as on the screens.
            const Run first = scene_.station(which, {"--section", area, "--recover-only"}, false);
            QVERIFY2(first.exitCode == 0 && first.events.contains("section " + area) &&
                         first.events.contains("listed 1"),
                     qPrintable(first.events.join(" / ")));
        }
        scene_.save("queued");
        const Run hold = scene_.station('a', {"--hold"}, false);
        QVERIFY2(hold.exitCode == 0 && hold.events.contains("hold " + queued.first()),
                 qPrintable(hold.events.join(" / ")));
        scene_.save("held");
    }

    void stopPairs_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QStringList>("step");
        QTest::addColumn<QStringList>("recovery");
        QTest::addColumn<bool>("share");
        const QStringList finalize{"--pending", "resume", "--finalize-only"};
        for (const bool share : {false, true}) {
            const char* where = share ? "share" : "local";
            QTest::addRow("claim, %s", where)
                << "queued" << QStringList{"--hold"} << recoverByReturn << share;
            QTest::addRow("finalize, then return, %s", where)
                << "held" << finalize << recoverByReturn << share;
            QTest::addRow("finalize, then resume, %s", where)
                << "held" << finalize << recoverByResume << share;
            QTest::addRow("return, %s", where)
                << "held" << recoverByReturn << recoverByReturn << share;
        }
    }

    void stopPairs() {
        QFETCH(QString, from);
        QFETCH(QStringList, step);
        QFETCH(QStringList, recovery);
        QFETCH(bool, share);
        QElapsedTimer clock;
        clock.start();
        const QString stepCount = scene_.file("step.ops");
        const QString recoveryCount = scene_.file("recovery.ops");

        scene_.restore(from);
        const Run whole = scene_.station('a', step, share, stepCount);
        QVERIFY2(!whole.stopped && whole.exitCode == 0, qPrintable(whole.events.join(" / ")));
        const QStringList stepOperations = operations(stepCount);
        QVERIFY(!stepOperations.isEmpty());

        QMap<Verdict, int> verdicts;
        QStringList failures;
        int tried = 0;
        for (int k = 1; k <= stepOperations.size(); ++k) {
            scene_.restore(from);
            const Run stopped = scene_.station('a', step, share, {}, k);
            scene_.save("after-step");
            const Run recovered = scene_.station('a', recovery, share, recoveryCount);
            const QStringList recoveryOperations = operations(recoveryCount);
            for (int j = 0; j <= recoveryOperations.size(); ++j) {
                QList<Run> runs{stopped};
                if (j == 0) {
                    runs << recovered;
                } else {
                    scene_.restore("after-step");
                    runs << scene_.station('a', recovery, share, {}, j);
                }
                QString detail;
                const Verdict verdict = finish(share, recovery, runs, &detail);
                ++tried;
                ++verdicts[verdict];
                if (verdict == Verdict::Whole)
                    continue;
                const QString line =
                    QStringLiteral("%1: k=%2 [%3]%4 j=%5 [%6]: %7: %8")
                        .arg(QTest::currentDataTag())
                        .arg(k)
                        .arg(shortOperation(stepOperations[k - 1], scene_.run()))
                        .arg(stopped.stopped ? "" : " (not stopped)")
                        .arg(j)
                        .arg(j == 0 ? QStringLiteral("whole")
                                    : shortOperation(recoveryOperations[j - 1], scene_.run()))
                        .arg(verdictName(verdict), detail);
                qInfo().noquote() << line;
                if (verdict != Verdict::Person)
                    failures << line;
            }
        }
        pairs_ += tried;
        qInfo().noquote() << QStringLiteral("%1: %2 operations, %3 stop pairs: %4 whole, %5 "
                                            "person needed, %6 double, %7 silent, %8 referee "
                                            "(%9 s)")
                                 .arg(QTest::currentDataTag())
                                 .arg(stepOperations.size())
                                 .arg(tried)
                                 .arg(verdicts.value(Verdict::Whole))
                                 .arg(verdicts.value(Verdict::Person))
                                 .arg(verdicts.value(Verdict::Double))
                                 .arg(verdicts.value(Verdict::Silent))
                                 .arg(verdicts.value(Verdict::Referee))
                                 .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 1);
        QVERIFY2(failures.isEmpty(),
                 qPrintable(
                     QStringLiteral("%1 of %2 stop pairs failed").arg(failures.size()).arg(tried)));
    }

    void cleanupTestCase() {
        qInfo().noquote() << QStringLiteral("stop pairs tried: %1 in %2 s")
                                 .arg(pairs_)
                                 .arg(double(clock_.elapsed()) / 1000.0, 0, 'f', 1);
    }
};

QTEST_GUILESS_MAIN(TestStopPairs)
#include "test_stop_pairs.moc"
