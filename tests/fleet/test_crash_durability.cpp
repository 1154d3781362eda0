// A station killed with SIGKILL at random moments while it confirms lines:
// every confirmation it acknowledged is in the store, the database is whole,
// and the next start offers the order again. Killed while it imports an
// order, it leaves the order in the store whole or not at all.

#include "demo/host_generator.h"
#include "fleet/fleet_checks.h"
#include "fleet/journal.h"
#include "fleet/order_files.h"
#include "provision/provision.h"
#include "support/preloaded_environment.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace tarvo;

namespace {

struct Folders {
    QTemporaryDir root;
    QString host() const { return root.path() + "/host/"; }
    QString station() const { return root.path() + "/station/"; }
    QString journal() const { return root.path() + "/journal.log"; }
};

// One connection of the test's own, closed again before the station runs.
QVariantList query(const QString& dbPath, const QString& sql) {
    QVariantList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
        db.setDatabaseName(dbPath);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(sql);
            while (q.next())
                rows.append(QVariant(QVariantList{q.value(0), q.value(1), q.value(2), q.value(3)}));
        }
    }
    QSqlDatabase::removeDatabase("check");
    return rows;
}

// What the journal says was acknowledged, and what was on its way, for the
// order part held last.
struct Acknowledged {
    QMap<qint64, fleet::LineState> acked;
    QMap<qint64, fleet::LineState> intent;
};

Acknowledged readJournal(const QString& path) {
    Acknowledged a;
    auto state = [](const QString& text) {
        const QStringList p = text.split('/');
        return fleet::LineState::fromText(p.value(0), p.value(1), p.value(2))
            .value_or(fleet::LineState());
    };
    for (const fleet::JournalEntry& e : fleet::Journal::read(path)) {
        const qint64 line = e.args.value(1).toLongLong();
        if (e.event == "claim") {
            a = Acknowledged();
        } else if (e.event == "intent") {
            a.intent[line] = state(e.args.value(2));
        } else if (e.event == "ack") {
            a.acked[line] = state(e.args.value(2));
            a.intent.remove(line);
        }
    }
    return a;
}

class Worker {
public:
    explicit Worker(const Folders& f) : f_(f) {}

    void start(const QString& releaseShare = "0",
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        process_.setProcessEnvironment(env);
        process_.start(TARVO_FLEET, {"--run-station", "1", "--program", f_.station(), "--journal",
                                     f_.journal(), "--user", "ALEX", "--picker", "realistic",
                                     "--seed", "3", "--release", releaseShare});
        QVERIFY(process_.waitForStarted());
        process_.write("1111\n");
        process_.closeWriteChannel();
    }
    // The next event the station tells, "" when it ended.
    QString next() {
        while (!process_.canReadLine()) {
            if (process_.state() == QProcess::NotRunning || !process_.waitForReadyRead(20000))
                return process_.canReadLine() ? QString::fromUtf8(process_.readLine()).trimmed()
                                              : QString();
        }
        return QString::fromUtf8(process_.readLine()).trimmed();
    }
    void kill() {
        process_.kill();
        process_.waitForFinished();
        process_.readAll();
    }
    int finish() {
        process_.waitForFinished(60000);
        return process_.exitStatus() == QProcess::CrashExit ? -1 : process_.exitCode();
    }

private:
    const Folders& f_;
    QProcess process_;
};

// The order parts waiting in the host folder's queue.
QMap<QString, fleet::OrderPart> queuedParts(const QString& host) {
    QMap<QString, fleet::OrderPart> parts;
    const QString out = host + "OUT/";
    for (const QString& name : QDir(out).entryList({"*.ORD"}, QDir::Files)) {
        fleet::OrderPart part;
        QString error;
        if (fleet::readOrderPart(out + name, out + name.chopped(4) + ".IDX", name, part, &error))
            parts.insert(name, part);
    }
    return parts;
}

// A generated host folder and a station folder set up on it.
void setUp(const Folders& f, const tools::HostOptions& options) {
    QString error;
    tools::generateHost(f.host(), options, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QString log;
    QTextStream logStream(&log);
    QCOMPARE(provision::setUpStation({f.station(), f.host(), true, false}, logStream), 0);
}

// Makes the one order file in the queue `copies` times as long: its order
// lines again and again under new line numbers, the totals line counting
// them.
int lengthenOrder(const QString& host, int copies) {
    const QString out = host + "OUT/";
    const QStringList names = QDir(out).entryList({"*.ORD"}, QDir::Files);
    if (names.size() != 1)
        return 0;
    QFile file(out + names.first());
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (lines.size() < 3 || !lines.last().startsWith("TTL"))
        return 0;
    const QList<QByteArray> orderLines = lines.mid(1, lines.size() - 2);
    QByteArray longer = lines.first() + '\n';
    int number = 0;
    for (int copy = 0; copy < copies; ++copy)
        for (const QByteArray& line : orderLines) {
            QList<QByteArray> fields = line.split('~');
            fields[1] = QByteArray::number(++number);
            longer += fields.join('~') + '\n';
        }
    QList<QByteArray> totals = lines.last().split('~');
    totals[3] = QByteArray::number(number);
    longer += totals.join('~') + '\n';
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(longer) < 0)
        return 0;
    return number;
}

int count(const QString& dbPath, const QString& sql) {
    return query(dbPath, sql).value(0).toList().value(0).toInt();
}

} // namespace

class TestCrashDurability : public QObject {
    Q_OBJECT
private slots:
    void killedWhileConfirming() {
        Folders f;
        tools::HostOptions options;
        options.orders = 5;
        options.minLines = 20;
        options.maxLines = 24;
        options.seed = 11;
        setUp(f, options);
        if (QTest::currentTestFailed())
            return;

        QRandomGenerator random(20260601);
        bool pending = false;
        int kills = 0;
        int checked = 0;
        for (int round = 0; round < 12; ++round) {
            Worker worker(f);
            worker.start();
            // The first thing a restarted station does with an order left
            // in its store is to offer it; the picker resumes it.
            QString event = worker.next();
            if (pending)
                QVERIFY2(event.startsWith("resume "), qPrintable(event));
            else
                QVERIFY2(!event.startsWith("resume "), qPrintable(event));
            int scans = 1 + int(random.bounded(4));
            while (!event.isEmpty() && event != "idle" && scans > 0)
                if ((event = worker.next()).startsWith("scan "))
                    --scans;
            if (event.isEmpty() || event == "idle")
                break; // every order done before the kill
            QThread::usleep(random.bounded(1500));
            worker.kill();
            ++kills;

            const QString db = f.station() + "tarvo.mdb";
            QCOMPARE(query(db, "PRAGMA integrity_check").value(0).toList().value(0).toString(),
                     QStringLiteral("ok"));
            const Acknowledged journal = readJournal(f.journal());
            const QVariantList rows = query(db, "SELECT Line_Number, Quantity_Shipped, Confirmed, "
                                                "Exception_Code FROM Order_Detail");
            for (const QVariant& row : rows) {
                const QVariantList r = row.toList();
                const qint64 line = r[0].toLongLong();
                const fleet::LineState stored{Decimal::fromVariant(r[1]), r[2].toInt() != 0,
                                              r[3].toInt()};
                const fleet::LineState acked = journal.acked.value(line);
                checked += acked.confirmed ? 1 : 0;
                const bool inFlight =
                    journal.intent.contains(line) && journal.intent.value(line) == stored;
                QVERIFY2(stored == acked || inFlight,
                         qPrintable(QStringLiteral("line %1: stored %2, acknowledged %3")
                                        .arg(line)
                                        .arg(stored.text(), acked.text())));
            }
            pending = !query(db, "SELECT Order_Number FROM Order_Header").isEmpty();
        }
        QVERIFY(kills >= 8);
        QVERIFY(checked > 0);

        // Left alone, the station finishes every order.
        Worker worker(f);
        worker.start();
        QCOMPARE(worker.finish(), 0);
        QCOMPARE(QDir(f.host() + "OUT").entryList(QDir::Files), QStringList());
        QCOMPARE(QDir(f.host() + "PND").entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(!QDir(f.host() + "RTN").entryList(QDir::Files).isEmpty());
    }

    // Killed at random moments while it claims and imports a long order
    // (the import runs through a connection of its own): the database is
    // whole and holds the order entire or not at all, and the next start
    // resumes the order it holds, or else claims it afresh.
    void killedWhileImporting() {
        Folders f;
        tools::HostOptions options;
        options.orders = 2; // the second order stays within one pick area
        options.seed = 7;
        setUp(f, options);
        if (QTest::currentTestFailed())
            return;
        for (const QString& name : QDir(f.host() + "OUT").entryList({"*100101*"}, QDir::Files))
            QVERIFY(QFile::remove(f.host() + "OUT/" + name));
        const int lines = lengthenOrder(f.host(), 4000);
        QVERIFY(lines >= 4000);

        const QString db = f.station() + "tarvo.mdb";
        QRandomGenerator random(20261217);
        bool stored = false;
        for (int round = 0; round < 8 && !stored; ++round) {
            Worker worker(f);
            worker.start();
            QString event;
            do
                event = worker.next();
            while (!event.isEmpty() && !event.startsWith("accepting ") &&
                   !event.startsWith("resume "));
            QVERIFY2(event.startsWith("accepting "), qPrintable(event));
            QThread::usleep(random.bounded(1500000));
            worker.kill();

            QCOMPARE(query(db, "PRAGMA integrity_check").value(0).toList().value(0).toString(),
                     QStringLiteral("ok"));
            const int headers = count(db, "SELECT count(*) FROM Order_Header");
            const int detail = count(db, "SELECT count(*) FROM Order_Detail");
            QVERIFY2((headers == 0 && detail == 0) || (headers == 1 && detail == lines),
                     qPrintable(QStringLiteral("%1 headers, %2 of %3 lines")
                                    .arg(headers)
                                    .arg(detail)
                                    .arg(lines)));
            stored = headers == 1;
        }
        if (!stored)
            return; // every kill came before the order was committed
        Worker worker(f);
        worker.start();
        const QString event = worker.next();
        QVERIFY2(event.startsWith("resume "), qPrintable(event));
        worker.kill();
    }

    // Stopped dead the moment its return file reached RTN, before the store
    // was emptied. The picker then chooses "Return Order": the order must not
    // go back to the queue (it would be picked twice), and it counts as
    // completed once, by the return file on the host.
    void killedAfterTheReturnReachedTheHost() {
        Folders f;
        tools::HostOptions options;
        options.orders = 1;
        options.seed = 4;
        setUp(f, options);
        if (QTest::currentTestFailed())
            return;
        const QMap<QString, fleet::OrderPart> parts = queuedParts(f.host());
        QVERIFY(!parts.isEmpty());

        QProcessEnvironment stopping = testing::preloadedEnvironment(TARVO_FAULT_SHIM);
        stopping.insert("TARVO_FAULT_STOP_AT", f.host() + "RTN");
        Worker killed(f);
        killed.start("0", stopping);
        QCOMPARE(killed.finish(), -1);
        QCOMPARE(QDir(f.host() + "RTN").entryList(QDir::Files).size(), 1);
        QCOMPARE(query(f.station() + "tarvo.mdb", "SELECT count(*) FROM Order_Header")
                     .value(0)
                     .toList()
                     .value(0)
                     .toInt(),
                 1);

        // A picker who would return the order to the queue if it were open.
        Worker again(f);
        again.start("1");
        QCOMPARE(again.finish(), 0);
        const fleet::StationRecord station{1, 11, f.station(), f.journal()};
        for (const fleet::CheckResult& check :
             fleet::checkFleet(f.host(), parts, {}, {station}, {}))
            QVERIFY2(check.problems.isEmpty(),
                     qPrintable(check.name + ": " + check.problems.join("; ")));
        QCOMPARE(QDir(f.host() + "RTN").entryList(QDir::Files).size(), parts.size());
        QMap<QString, int> claims;
        for (const fleet::JournalEntry& e : fleet::Journal::read(f.journal()))
            claims[e.args.value(0)] += e.event == "claim" ? 1 : 0;
        const QString first = fleet::Journal::read(f.journal()).first().args.value(0);
        QCOMPARE(claims.value(first), 1);
    }
};

QTEST_GUILESS_MAIN(TestCrashDurability)
#include "test_crash_durability.moc"
