// The claim protocol where a share answers badly or a station stops part
// way: a rename that happened answered with an error, a listing cut short,
// a note that cannot be acted on, a return file the host has collected, a
// second process on one program folder. Each case ends with the order part
// in one place and a word to the picker where the station cannot go on.
//
// Run with LD_PRELOAD naming the fault library.

#include "fault_station.h"

#include "demo/host_generator.h"
#include "host/claim.h"
#include "host/queue_name.h"
#include "provision/provision.h"
#include "station/station_lock.h"
#include "store/settings.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

using namespace tarvo;
using namespace tarvo::testing;

namespace {

// A host folder with `orders` generated orders and a station of user 11
// set up for it.
struct Floor {
    QTemporaryDir root;
    QString host() const { return root.path() + "/host/"; }
    QString app() const { return root.path() + "/station/"; }
    explicit Floor(int orders = 1) {
        tools::HostOptions options;
        options.orders = orders;
        options.minLines = 2;
        options.maxLines = 3;
        options.seed = 7;
        QString error;
        tools::generateHost(host(), options, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QString log;
        QTextStream logStream(&log);
        provision::StationSetup setup{app(), host(), true, false};
        QCOMPARE(provision::setUpStation(setup, logStream), 0);
        QVERIFY(store::saveSetting(app() + "tarvo.mdb", store::UserNumberOption, "11"));
    }
    void put(const QString& path, const QByteArray& bytes) const {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    QStringList files(const QString& folder, QDir::Filters hidden = {}) const {
        return QDir(root.path() + "/" + folder).entryList(QDir::Files | hidden, QDir::Name);
    }
    QStringList hiddenNames(const QString& folder) const {
        QStringList names = files(folder, QDir::Hidden);
        names.removeIf([](const QString& name) { return !name.startsWith('.'); });
        return names;
    }
};

// Faults armed on the host folder (or a folder under it) for one action.
void withFaults(const QString& prefix, unsigned kinds, int k, bool persistent, int error,
                bool after, const std::function<void()>& action) {
    shim.arm(prefix.toLocal8Bit().constData(), kinds, k, persistent, error, false);
    shim.after(after);
    action();
    shim.clear();
    shim.after(false);
}

bool shown(const Run& r, const QString& words) {
    return r.prompt.transcript().join('\n').contains(words);
}

} // namespace

class TestClaimFaults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(shim.load(), "the fault library is not preloaded"); }

    // The lock is the first rename under the host folder. An error answered
    // for a rename that happened leaves the claim this station's (its hidden
    // name proves it); one that did not happen, ENOENT, is a lost race.
    void lockRenameAnswers_data() {
        QTest::addColumn<bool>("happened");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("claimed");
        QTest::newRow("done, answered ENOENT") << true << ENOENT << true;
        QTest::newRow("done, answered EIO") << true << EIO << true;
        QTest::newRow("lost race, ENOENT") << false << ENOENT << false;
    }
    void lockRenameAnswers() {
        QFETCH(bool, happened);
        QFETCH(int, error);
        QFETCH(bool, claimed);
        Floor f;
        Run r(f.root.path());
        r.queue->listOrders();
        QVERIFY(r.panel.acceptEnabled);
        withFaults(f.host(), fault::Rename, 1, false, error, happened, [&] { r.queue->accept(); });
        QCOMPARE(r.holdsOrder(), claimed);
        QCOMPARE(f.hiddenNames("host/OUT"), QStringList());
        if (!claimed) {
            QVERIFY(shown(r, "This order was taken by another station."));
            QVERIFY(!shown(r, "Rename failed"));
        }
    }

    // The lock needs no hard link: where links work but the no-replace
    // rename does not (NFS), a stop between link and unlink left a second
    // name of the order file for the queue.
    void lockMakesNoHardLink() {
        Floor f;
        Run r(f.root.path());
        r.queue->listOrders();
        withFaults(f.host(), fault::Link, 1 << 30, false, EIO, false, [&] {
            r.queue->accept();
            QCOMPARE(shim.calls(), 0);
        });
        QVERIFY(r.holdsOrder());
    }

    // A note that cannot be read, or whose claim cannot be put back, stays,
    // and no new claim is written over it: it is the only record of what on
    // the host is this station's.
    void noteThatCannotBeActedOnStays_data() {
        QTest::addColumn<bool>("readable");
        QTest::newRow("unreadable note") << false;
        QTest::newRow("claim that cannot be put back") << true;
    }
    void noteThatCannotBeActedOnStays() {
        QFETCH(bool, readable);
        Floor f(2);
        const QStringList queued = f.files("host/OUT");
        // The second order's pair, claimed by this station before a stop.
        const QString order = queued.filter(".ORD").last();
        const QString claimed = order.chopped(4) + "_USER00011.PND";
        QVERIFY(QFile::rename(f.host() + "OUT/" + order, f.host() + "PND/" + claimed));
        QVERIFY(QFile::rename(f.host() + "OUT/" + order.chopped(4) + ".IDX",
                              f.host() + "PND/" + claimed.chopped(4) + ".IDX"));
        const QByteArray note = readable ? "held\n" + claimed.toUtf8() + "\n0123456789abcdef\n"
                                         : QByteArray("held\nsomething else\n");
        f.put(f.app() + ".claim", note);

        Run r(f.root.path());
        withFaults(f.host() + "PND", fault::Rename, 1, true, EIO, false, [&] { r.claim(); });
        QVERIFY(!r.holdsOrder());
        QVERIFY(shown(r, "An earlier claim of this station is not finished"));
        // The note still describes the first claim, however far its
        // recovery got.
        const QByteArray kept = bytesOf(f.app() + ".claim");
        QVERIFY2(readable ? kept.contains(claimed.toUtf8()) && kept.contains("0123456789abcdef")
                          : kept == note,
                 kept.constData());
        QCOMPARE(f.files("host/PND"), QStringList({claimed.chopped(4) + ".IDX", claimed}));
        QCOMPARE(f.hiddenNames("host/OUT"), QStringList());
    }

    // A note written on another system, with CR LF line ends, is read.
    void noteWithCrLfIsRead() {
        Floor f;
        const QString order = f.files("host/OUT").filter(".ORD").first();
        const QString claimed = order.chopped(4) + "_USER00011.PND";
        QVERIFY(QFile::rename(f.host() + "OUT/" + order, f.host() + "PND/" + claimed));
        f.put(f.app() + ".claim", "held\r\n" + claimed.toUtf8() + "\r\n0123456789abcdef\r\n");
        Run r(f.root.path());
        r.queue->listOrders();
        QVERIFY(f.files("host/OUT").contains(order));
        QCOMPARE(f.files("host/PND"), QStringList());
        QVERIFY(!QFile::exists(f.app() + ".claim"));
    }

    // A return cut off by a stop, whose finish fails at the next start: the
    // order stays, with a word, and no choice can clear it or call it
    // returned; a later start finishes the return.
    void interruptedReturnThatCannotFinishKeepsTheOrder() {
        Floor f;
        Run r(f.root.path());
        QVERIFY(r.claim());
        // Stopped after the order file took the return's hidden name.
        const QString claimed = f.files("host/PND").filter(".PND").first();
        const host::ClaimNote note{host::ClaimNote::Phase::Returning, claimed, "0123456789abcdef"};
        QVERIFY(host::writeClaimNote(f.app(), note));
        QVERIFY(QFile::rename(f.host() + "PND/" + claimed.chopped(4) + ".IDX",
                              f.host() + "OUT/" +
                                  host::QueueName::queueNameOf(claimed, QStringLiteral(".IDX"))));
        QVERIFY(
            QFile::rename(f.host() + "PND/" + claimed, f.host() + "OUT/" + note.returningName()));

        r.prompt.choiceAnswers << 1 << 0; // "Return Order", "Return Current Order"
        withFaults(f.host(), fault::Rename, 1, true, EIO, false, [&] { r.start(); });
        r.prompt.choiceAnswers.clear();
        QVERIFY(r.holdsOrder());
        QVERIFY(shown(r, "The return of this order to the queue was cut off"));
        QCOMPARE(f.hiddenNames("host/OUT"), QStringList{note.returningName()});

        r.start();
        QVERIFY(!r.holdsOrder());
        QVERIFY(f.files("host/OUT")
                    .contains(host::QueueName::queueNameOf(claimed, QStringLiteral(".ORD"))));
        QCOMPARE(f.hiddenNames("host/OUT"), QStringList());
    }

    // A listing of PND cut short by an error proves nothing: "Return Order"
    // fails and keeps the order instead of calling it returned.
    void listingCutShortIsAFailure() {
        Floor f;
        Run r(f.root.path());
        QVERIFY(r.claim());
        const QStringList pending = f.files("host/PND");
        withFaults(f.host() + "PND", fault::ReadDir, 1, true, EIO, false, [&] { r.release(); });
        QVERIFY(r.holdsOrder());
        QCOMPARE(f.files("host/PND"), pending);
        QCOMPARE(f.files("host/OUT").filter(".ORD"), QStringList());
    }

    // A finalize stopped after its return file reached RTN (here: its delete
    // in PND failed), and the host collected the return file since. The
    // order is not picked again and its return file not sent twice.
    void collectedReturnFileIsNotSentOrQueuedAgain_data() {
        QTest::addColumn<bool>("resume");
        QTest::newRow("Return Order") << false;
        QTest::newRow("Resume, finalize again") << true;
    }
    void collectedReturnFileIsNotSentOrQueuedAgain() {
        QFETCH(bool, resume);
        Floor f;
        Run r(f.root.path());
        QVERIFY(r.claim());
        withFaults(f.host() + "PND", fault::Unlink, 1, true, EIO, false, [&] { r.finalize(); });
        QVERIFY(r.holdsOrder());
        QCOMPARE(f.files("host/RTN").size(), 1);
        QDir().mkpath(f.root.path() + "/collected");
        const QString returned = f.files("host/RTN").first();
        QVERIFY(
            QFile::rename(f.host() + "RTN/" + returned, f.root.path() + "/collected/" + returned));

        if (resume) {
            r.start();
            r.finalize();
        } else {
            r.release();
        }
        QVERIFY(!r.holdsOrder());
        QCOMPARE(f.files("host/OUT").filter(".ORD"), QStringList());
        QCOMPARE(f.files("host/PND"), QStringList());
        QCOMPARE(f.files("host/RTN"), QStringList());
    }

    // One station process per program folder: a second is refused, and a
    // station holding an order claims no second one into its store.
    void oneStationPerProgramFolder() {
        Floor f(2);
        Run r(f.root.path());
        const pid_t child = fork();
        if (child == 0) {
            _exit(holdProgramFolder(f.app()) ? 0 : 3);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QCOMPARE(WEXITSTATUS(status), 3);

        QVERIFY(r.claim());
        const QStringList pending = f.files("host/PND");
        r.queue->listOrders();
        r.queue->accept();
        QVERIFY(shown(r, "This station holds an order already"));
        QCOMPARE(f.files("host/PND"), pending);
    }
};

QTEST_GUILESS_MAIN(TestClaimFaults)
#include "test_claim_faults.moc"
