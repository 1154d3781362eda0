// Host-folder faults: runs the claim, the finalize and the release of a
// station with the fault library preloaded, making the k-th file call under
// the host folder fail (once, and from then on) or the whole folder vanish,
// for every k the step makes. After each fault: nothing partial under a
// real name in OUT, PND or RTN, each order in one place, the station said
// so and runs on; after the fault clears the step succeeds when tried again.
//
// With --share the host folder answers as an SMB share mounted through FUSE:
// no hard links, no no-replace rename, no flush of files or folders.
//
// Run with LD_PRELOAD naming the fault library; prints one line per step
// and exits 0 when every check held.

#include "fault_shim.h"
#include "fault_station.h"
#include "host/queue.h"

#include "demo/host_generator.h"
#include "device/sound_cue.h"
#include "provision/provision.h"
#include "station/finalize_flow.h"
#include "station/order_queue.h"
#include "store/settings.h"
#include "support/recording_view.h"
#include "support/scripted_prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTextStream>

#include <dlfcn.h>

#include <functional>
#include <memory>

using namespace tarvo;
using namespace tarvo::testing;

namespace {

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

enum class Step { Listing, Claim, Finalize, Release };

QString stepName(Step step) {
    switch (step) {
    case Step::Listing:
        return "listing";
    case Step::Claim:
        return "claim";
    case Step::Finalize:
        return "finalize";
    case Step::Release:
        return "release";
    }
    return {};
}

struct Fault {
    unsigned kinds = fault::Changes;
    int k = 1 << 30; // beyond every call: counts only
    bool persistent = false;
    int error = EIO;
    bool vanish = false;
    bool passing = false; // a hold that passes: the step must succeed unasked
};

class Sweep {
public:
    explicit Sweep(const QString& root) : root_(root) {}
    // From the next run on, the host folder answers as a share.
    void emulateShare() { share_ = true; }

    bool prepare();
    // Runs the step once with the fault; the number of calls it counted.
    int run(Step step, const Fault& fault);
    int injected() const { return injected_; }
    int runs() const { return runs_; }
    // Faults after which the step still succeeded without a word.
    int absorbed() const { return absorbed_; }
    const QStringList& problems() const { return problems_; }

private:
    void reset();
    void checkHost(Run& r, const QString& when, bool settled);
    void problem(const QString& text) { problems_ << text; }

    QString root_;
    QString runRoot_;
    bool share_ = false;
    QMap<QString, QByteArray> orders_; // queue name -> bytes, for the ORD and IDX files
    int injected_ = 0;
    int runs_ = 0;
    int absorbed_ = 0;
    QString label_;
    QStringList problems_;
};

bool Sweep::prepare() {
    runRoot_ = root_ + "/run";
    const QString templateHost = root_ + "/template/host/";
    tools::HostOptions options;
    options.orders = 3;
    options.minLines = 3;
    options.maxLines = 6;
    QString error;
    tools::generateHost(templateHost, options, &error);
    if (!error.isEmpty()) {
        out() << error << Qt::endl;
        return false;
    }
    for (const QString& name : QDir(templateHost + "OUT").entryList(QDir::Files))
        orders_[name] = bytesOf(templateHost + "OUT/" + name);
    // The station's settings name the run's host folder, which each run
    // copies afresh from the template.
    copyTree(templateHost, runRoot_ + "/host/");
    QString log;
    QTextStream logStream(&log);
    provision::StationSetup setup{root_ + "/template/station", runRoot_ + "/host", true, false};
    if (provision::setUpStation(setup, logStream) != 0) {
        out() << log << Qt::endl;
        return false;
    }
    return store::saveSetting(root_ + "/template/station/tarvo.mdb", store::UserNumberOption, "11")
        .ok();
}

void Sweep::reset() {
    // The copies are the test's own, made as on a local disk.
    shim.share(nullptr);
    QDir(runRoot_).removeRecursively();
    QDir(runRoot_ + "/host.gone").removeRecursively();
    copyTree(root_ + "/template/host", runRoot_ + "/host");
    copyTree(root_ + "/template/station", runRoot_ + "/station");
    if (share_)
        shim.share((runRoot_ + "/host").toLocal8Bit().constData());
}

// Every file under a real name is whole, and every order file is in exactly
// one place: the queue, claimed, or returned. Settled: after a retry that
// succeeded, a claim is the station's order with both files in PND.
void Sweep::checkHost(Run& r, const QString& when, bool settled) {
    const QString at = label_ + ", " + when + ": ";
    const auto realFiles = [&](const char* folder) {
        return QDir(r.host + folder).entryList(QDir::Files, QDir::Name);
    };
    for (const char* folder : {"OUT", "PND"})
        for (const QString& name : realFiles(folder)) {
            const QString queueName =
                name.contains("_USER")
                    ? name.left(name.indexOf("_USER")) +
                          (name.endsWith(".PND") ? QStringLiteral(".ORD") : QStringLiteral(".IDX"))
                    : name;
            if (!orders_.contains(queueName) ||
                bytesOf(r.host + folder + "/" + name) != orders_.value(queueName))
                problem(at + QStringLiteral("%1/%2 is not a whole order file").arg(folder, name));
        }
    for (const QString& name : realFiles("RTN")) {
        const QByteArray bytes = bytesOf(r.host + "RTN/" + name);
        const qsizetype loc = bytes.lastIndexOf("\r\nLOC");
        if (loc < 0 || !bytes.endsWith("\r\n") ||
            bytes.indexOf("\r\n", loc + 2) != bytes.size() - 2)
            problem(at + "RTN/" + name + " is not a whole return file");
    }
    const QString held = r.holdsOrder() ? r.heldPart() : QString();
    for (auto it = orders_.begin(); it != orders_.end(); ++it) {
        if (!it.key().endsWith(".ORD"))
            continue;
        const QString base = it.key().chopped(4);
        const bool queued = QFile::exists(r.host + "OUT/" + it.key());
        const bool indexQueued = QFile::exists(r.host + "OUT/" + base + ".IDX");
        // A claim or a return in progress holds the order file under a
        // hidden name of the station's own.
        const QStringList claimedOut =
            QDir(r.host + "OUT").entryList({base + "_USER*"}, QDir::Files) +
            QDir(r.host + "OUT").entryList({"." + base + "*"}, QDir::Files | QDir::Hidden);
        const QStringList claimedPnd =
            QDir(r.host + "PND").entryList({base + "_USER*"}, QDir::Files);
        const bool returned =
            !QDir(r.host + "RTN").entryList({base + "_USER*.RTN"}, QDir::Files).isEmpty();
        const auto parsed = host::QueueName::parse(it.key());
        const bool inStore = !held.isEmpty() && parsed &&
                             held == QStringLiteral("%1/%2/%3")
                                         .arg(parsed->orderDigits.toInt())
                                         .arg(parsed->partNumber)
                                         .arg(parsed->pickArea);
        const bool claimed = !claimedOut.isEmpty() || !claimedPnd.isEmpty() || inStore;
        const int places = (queued ? 1 : 0) + (claimed ? 1 : 0) + (returned && !inStore ? 1 : 0);
        if (places != 1)
            problem(at + QStringLiteral("%1 is in %2 places (queue %3, claimed %4, returned %5)")
                             .arg(it.key())
                             .arg(places)
                             .arg(queued)
                             .arg(claimed)
                             .arg(returned));
        if (queued && !indexQueued)
            problem(at + it.key() + " is queued without its index file");
        if (settled && claimed && (claimedPnd.size() != 2 || !claimedOut.isEmpty() || !inStore))
            problem(at + it.key() +
                    " is claimed but not held by the station with its two "
                    "pending files");
    }
}

int Sweep::run(Step step, const Fault& fault) {
    reset();
    ++runs_;
    label_ = QStringLiteral("%1, %2 %3 at call %4")
                 .arg(stepName(step))
                 .arg(fault.vanish       ? "vanish"
                      : fault.persistent ? "persistent"
                                         : "once")
                 .arg(fault.vanish ? QString() : QString::fromLocal8Bit(strerror(fault.error)))
                 .arg(fault.k);
    Run r(runRoot_);
    if (step == Step::Finalize || step == Step::Release) {
        if (!r.claim()) {
            problem(label_ + ": the order could not be claimed before the fault");
            return 0;
        }
    }
    const std::function<void()> action = [&] {
        switch (step) {
        case Step::Listing:
            r.queue->listOrders();
            break;
        case Step::Claim:
            r.claim();
            break;
        case Step::Finalize:
            r.finalize();
            break;
        case Step::Release:
            r.release();
            break;
        }
    };
    const qsizetype shownBefore = r.prompt.records.size();
    shim.arm(r.host.toLocal8Bit().constData(), fault.kinds, fault.k, fault.persistent, fault.error,
             fault.vanish);
    action();
    const int calls = shim.calls();
    const int fired = shim.fired();
    shim.clear();
    injected_ += fired;
    if (fault.vanish && QDir(runRoot_ + "/host.gone").exists())
        QDir().rename(runRoot_ + "/host.gone", runRoot_ + "/host");
    if (fired == 0)
        return calls;

    // The station told the picker, and its folders are consistent.
    bool told = false;
    for (qsizetype i = shownBefore; i < r.prompt.records.size(); ++i) {
        const auto& record = r.prompt.records[i];
        told = told || record.kind == "messageBox" || record.title == "Check Host Status" ||
               record.text.contains("no longer in the queue");
    }
    const bool done = step == Step::Listing    ? r.panel.previewVisible
                      : step == Step::Claim    ? r.holdsOrder()
                      : step == Step::Finalize ? !r.holdsOrder()
                                               : !r.holdsOrder();
    if (!told && !done)
        problem(label_ + ": the step stopped without a message");
    if (!told && done)
        ++absorbed_;
    if (fault.passing && (told || !done))
        problem(label_ + ": a passing hold failed the step: " +
                r.prompt.transcript().mid(shownBefore).join(" / "));
    checkHost(r, "after the fault", false);

    // Once the fault has cleared, the same step succeeds.
    if (!done) {
        if (step == Step::Listing || step == Step::Claim)
            r.panel.hidePreview();
        action();
    }
    const bool retried = step == Step::Listing    ? r.panel.previewVisible
                         : step == Step::Claim    ? r.holdsOrder()
                         : step == Step::Finalize ? !r.holdsOrder()
                                                  : !r.holdsOrder();
    if (!retried)
        problem(label_ + ": trying again after the fault did not succeed: " +
                r.prompt.transcript().mid(shownBefore).join(" / "));
    checkHost(r, "after trying again", true);
    return calls;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (!shim.load()) {
        out() << "host_faults: the fault library is not preloaded (LD_PRELOAD)" << Qt::endl;
        return 1;
    }
    QTemporaryDir root;
    Sweep sweep(root.path());
    if (!sweep.prepare())
        return 1;
    if (app.arguments().contains("--share")) {
        sweep.emulateShare();
        out() << "the host folder answers as a share without hard links, no-replace rename "
                 "or flush"
              << Qt::endl;
    }
    for (Step step : {Step::Claim, Step::Finalize, Step::Release}) {
        const int calls = sweep.run(step, Fault{});
        const int before = sweep.injected();
        for (int k = 1; k <= calls; ++k) {
            sweep.run(step, Fault{fault::Changes, k, false, k % 2 ? EIO : ENOSPC, false});
            sweep.run(step, Fault{fault::Changes, k, true, k % 2 ? ENOSPC : EIO, false});
        }
        out() << QStringLiteral("%1: %2 file calls, %3 faults injected")
                     .arg(stepName(step))
                     .arg(calls)
                     .arg(sweep.injected() - before)
              << Qt::endl;
    }
    // On a share a file another station is reading cannot be renamed or
    // deleted for a moment (EBUSY); each step waits such a hold out.
    constexpr unsigned held = fault::Rename | fault::Unlink;
    for (Step step : {Step::Claim, Step::Finalize, Step::Release}) {
        const int calls = sweep.run(step, Fault{held});
        for (int k = 1; k <= calls; ++k)
            sweep.run(step, Fault{held, k, false, EBUSY, false, true});
        out() << QStringLiteral("%1: a file held open at each of %2 renames and deletes")
                     .arg(stepName(step))
                     .arg(calls)
              << Qt::endl;
    }
    for (Step step : {Step::Listing, Step::Claim, Step::Finalize, Step::Release}) {
        const int calls = sweep.run(step, Fault{fault::Every, 1 << 30, false, 0, true});
        for (int k = 1; k <= calls; ++k)
            sweep.run(step, Fault{fault::Every, k, false, 0, true});
        out() << QStringLiteral("%1: the host folder vanished after each of %2 calls")
                     .arg(stepName(step))
                     .arg(calls)
              << Qt::endl;
    }
    for (const QString& p : sweep.problems())
        out() << "problem: " << p << Qt::endl;
    out() << QStringLiteral("host faults: %1 runs, %2 faults injected, %3 absorbed by a step that "
                            "still succeeded, %4 problems")
                 .arg(sweep.runs())
                 .arg(sweep.injected())
                 .arg(sweep.absorbed())
                 .arg(sweep.problems().size())
          << Qt::endl;
    return sweep.problems().isEmpty() ? 0 : 1;
}
