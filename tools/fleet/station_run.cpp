#include "fleet/station_run.h"

#include "device/sound_cue.h"
#include "fleet/journal.h"
#include "fleet/picker_prompt.h"
#include "fleet/scan_oracle.h"
#include "fleet/stable_hash.h"
#include "host/file_pattern.h"
#include "host/host_wait.h"
#include "host/queue.h"
#include "station/finalize_flow.h"
#include "station/options.h"
#include "station/order_queue.h"
#include "station/station.h"
#include "station/station_lock.h"
#include "store/database.h"
#include "store/station_data.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <QTextStream>
#include <QThread>

#include <cstdio>
#include <thread>

namespace tarvo::fleet {

namespace {

// Tells the fleet what happened: one line, flushed at once so that the
// fleet can time a kill by it.
void tell(const QStringList& words) {
    const QByteArray line = words.join(u' ').toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

// Runs the host calls and the import off the station's thread, as the
// screens do, the station's thread waiting for each; installed while the
// station runs.
class ThreadWaiter : public host::HostWaiter {
public:
    ThreadWaiter() { host::setHostWaiter(this); }
    ~ThreadWaiter() override { host::setHostWaiter(nullptr); }
    void wait(const std::function<void()>& call) override { std::thread(call).join(); }
};

// Under faults that the fleet injects (--faults) a host step that fails is
// the fault at work: the picker tries again, as at a real station.
bool faultsInjected() {
    static const bool injected = qEnvironmentVariableIsSet("TARVO_FAULT_RANDOM");
    return injected;
}

// Whether the host has collected this return file from RTN (the fleet's
// --collect puts it, under a number, in the folder it names).
bool collected(const QString& returnFile) {
    const QString folder = qEnvironmentVariable("TARVO_FLEET_COLLECTED");
    const QStringList names =
        folder.isEmpty() ? QStringList() : QDir(folder).entryList(QDir::Files);
    return std::any_of(names.begin(), names.end(), [&](const QString& name) {
        return name.endsWith(u'-' + QFileInfo(returnFile).fileName());
    });
}

// What this station's journal says it holds.
struct Held {
    QString part;
    bool releasing = false;
    bool finalizing = false;
    QMap<qint64, LineState> acked;
    QMap<qint64, LineState> intent;
};

std::optional<LineState> stateArg(const QString& text) {
    const QStringList parts = text.split(u'/');
    if (parts.size() != 3)
        return std::nullopt;
    return LineState::fromText(parts[0], parts[1], parts[2]);
}

// How a life of the station, or one order of it, ended.
enum class Ending {
    Completed, // an order was finalized
    Idle,      // nothing (more) to claim
    Release,   // an order is to be returned: the station starts again
    Restart,   // new settings: the station starts again
    Finished,  // as far as the run's mode asks
    InUse,     // another station process holds the program folder
    Failed,
    Stuck,
};

class StationProcess {
public:
    explicit StationProcess(const StationRun& run) : run_(run), journal_(run.journalPath) {}

    int run();

private:
    void readJournal();
    Ending session();
    PendingAnswer pendingAnswer() const;
    void answerPending(const StationState& state, PendingAnswer answer);
    bool signOn(Station& station);
    Ending chooseSection(Station& station);
    bool settle(Station& station, PickerPrompt& prompt, bool offered);
    void listOnce(Station& station, HeadlessView& view, PickerPrompt& prompt);
    bool loadHeldPart(const StationState& state, OrderPart& part);
    std::optional<QString> claimNext(Station& station, HeadlessView& view, PickerPrompt& prompt,
                                     Ending& ending);
    Ending pickAndFinish(Station& station, PickerPrompt& prompt);
    bool pickLine(Station& station, PickerPrompt& prompt, const OrderPart& part,
                  const OrderLine& line);
    void scanRepeatedItem(Station& station, PickerPrompt& prompt, const OrderPart& part,
                          const OrderLine& line);
    LineState scanOnce(Station& station, PickerPrompt& prompt, const OrderPart& part,
                       const OrderLine& target, const ScanPlan& plan);
    ScanPlan planScan(const OrderPart& part, const OrderLine& line, const LineState& state,
                      int attempt) const;
    bool finalize(Station& station, PickerPrompt& prompt, const OrderPart& part);
    QMap<qint64, LineState> storeStates(const StationState& state);
    bool storeHoldsOrder(const StationState& state);
    void refuse(const QString& name, const QString& why);
    void problem(const QString& text);
    void hostFault(const QString& text);

    const StationRun& run_;
    Journal journal_;
    Held held_;
    QSet<QString> released_;
    QSet<QString> refused_; // orders this station would not take
    CountSettings settings_;
    int problems_ = 0;
    int hostFaults_ = 0; // host steps failed under injected faults
    QMap<QString, int> claimFailures_;
    int scans_ = 0;
    int starts_ = 0;
    int sectionChanges_ = 0;
    QElapsedTimer orderTimer_;
};

void StationProcess::problem(const QString& text) {
    ++problems_;
    journal_.write(QStringLiteral("problem"), {text});
    tell({QStringLiteral("problem"), text});
}

// A failed host step: a problem, unless the fleet injects faults.
void StationProcess::hostFault(const QString& text) {
    if (!faultsInjected())
        return problem(text);
    ++hostFaults_;
    journal_.write(QStringLiteral("fault"), {text});
    tell({QStringLiteral("fault"), text});
}

void StationProcess::readJournal() {
    for (const JournalEntry& e : Journal::read(run_.journalPath)) {
        const QString part = e.args.value(0);
        if (e.event == u"claim") {
            held_ = Held{part, false, false, {}, {}};
        } else if (e.event == u"intent" || e.event == u"ack") {
            const auto state = stateArg(e.args.value(2));
            if (!state || part != held_.part)
                continue;
            const qint64 line = e.args.value(1).toLongLong();
            if (e.event == u"intent") {
                held_.intent[line] = *state;
            } else {
                held_.acked[line] = *state;
                held_.intent.remove(line);
            }
        } else if (e.event == u"finalize") {
            held_.finalizing = true;
        } else if (e.event == u"releasing") {
            held_.releasing = true;
            released_.insert(part);
        } else if (e.event == u"done" || e.event == u"released") {
            held_ = Held();
        } else if (e.event == u"refused") {
            refused_.insert(part);
        }
    }
}

int StationProcess::run() {
    if (!journal_.isOpen()) {
        QTextStream(stderr) << "tarvo-fleet: cannot write " << run_.journalPath << Qt::endl;
        return 1;
    }
    readJournal();
    const ThreadWaiter waiter;
    // The parts the fleet knows none of its stations may take: never waited for.
    QFile staying(qEnvironmentVariable("TARVO_FLEET_STAYING"));
    if (staying.open(QIODevice::ReadOnly))
        for (const QByteArray& name : staying.readAll().split('\n'))
            if (!name.isEmpty())
                refused_.insert(QString::fromUtf8(name));
    for (;;) {
        switch (session()) {
        case Ending::Release: // the station starts again and returns the order
        case Ending::Restart:
            continue;
        case Ending::Idle:
            tell({QStringLiteral("idle")});
            return problems_ == 0 ? 0 : 1;
        case Ending::Finished:
            return problems_ == 0 ? 0 : 1;
        case Ending::InUse:
            return 3;
        case Ending::Stuck:
            problem(QStringLiteral("no order could be claimed for 30 s"));
            return 1;
        case Ending::Completed:
        case Ending::Failed:
            return 1;
        }
    }
}

// One life of the station program, from its start to its end.
Ending StationProcess::session() {
    StationState state;
    PickerPrompt prompt;
    prompt.verbose = run_.verbose;
    prompt.orderPromptAnswer = pendingAnswer();
    prompt.answeringOrderPrompt = [&](PendingAnswer answer) { answerPending(state, answer); };
    prompt.alerted = [](const QString& title, const QString& text) {
        tell({QStringLiteral("alert"), title + u':', text});
    };
    HeadlessView view;
    device::SilentCue sound;
    Station station(state, prompt, view, sound);
    ++starts_;
    station.startUp(run_.programFolder, QStringLiteral(TARVO_VERSION));
    if (!station.hasDatabase()) {
        // Refused as the second process on the folder: not a fault of this one.
        if (const Result<void> held = holdProgramFolder(state.appPath); !held) {
            tell({QStringLiteral("in-use"), held.failure().text()});
            return Ending::InUse;
        }
        problem(QStringLiteral("the station found no database: ") +
                prompt.reportedFailures().join(u"; "));
        return Ending::Failed;
    }
    const bool offered =
        prompt.showed(QStringLiteral("choose"), QStringLiteral("An existing order was found"));
    if (state.userNumber == 0 && !signOn(station))
        return Ending::Failed;
    settings_ = {state.scanEachLimit, state.quantityEntryMode, state.userIsAdmin};
    if (!settle(station, prompt, offered))
        return faultsInjected() && held_.releasing && hostFaults_ < 200 ? Ending::Release
                                                                        : Ending::Failed;
    if (!run_.section.isEmpty() && state.workSection != run_.section)
        return chooseSection(station);
    if (run_.mode == RunMode::RecoverOnly) {
        if (!storeHoldsOrder(state))
            listOnce(station, view, prompt);
        station.end();
        return Ending::Finished;
    }
    for (;;) {
        if (!storeHoldsOrder(state)) {
            Ending ending = Ending::Idle;
            if (run_.mode == RunMode::FinalizeOnly || !claimNext(station, view, prompt, ending)) {
                station.end();
                return ending;
            }
        }
        if (run_.mode == RunMode::Hold) {
            tell({QStringLiteral("hold"), held_.part});
            station.end();
            return Ending::Finished;
        }
        const Ending ending = pickAndFinish(station, prompt);
        if (ending != Ending::Completed)
            return ending;
        if (run_.mode == RunMode::FinalizeOnly) {
            station.end();
            return Ending::Finished;
        }
    }
}

// The run's own answer counts at its first start; later starts resume, or
// return the order the run decided to return.
PendingAnswer StationProcess::pendingAnswer() const {
    if (starts_ == 0 && run_.pending)
        return *run_.pending;
    return held_.releasing ? ReturnOrder : ResumeOrder;
}

// The pending-order question is on the screen. The journal hears of the
// answer before the station acts on it: a return or a clear ends the hold
// (a stop in the middle of it leaves it ended), and an order the journal
// never heard of (stopped between the import and the journal's claim), or
// whose return did not finish, is held again.
void StationProcess::answerPending(const StationState& state, PendingAnswer answer) {
    const auto local = host::listFiles(state.appPath, u"*.PND");
    const QString part = local && local->size() == 1
                             ? host::QueueName::queueNameOf(local->first(), QStringLiteral(".ORD"))
                             : held_.part;
    static const QString answers[] = {QStringLiteral("resume"), QStringLiteral("return"),
                                      QStringLiteral("clear")};
    if (starts_ == 1 && run_.pending)
        tell({QStringLiteral("pending"), answers[answer],
              part.isEmpty() ? QStringLiteral("-") : part});
    if (part.isEmpty())
        return;
    if (held_.part != part || (answer == ResumeOrder && held_.releasing)) {
        const QMap<qint64, LineState> acked =
            held_.part == part ? held_.acked : QMap<qint64, LineState>();
        held_ = Held{part, false, false, acked, {}};
        journal_.write(QStringLiteral("claim"), {part, QString::number(state.userNumber)});
        for (auto it = acked.begin(); it != acked.end(); ++it)
            journal_.write(QStringLiteral("ack"),
                           {part, QString::number(it.key()), it.value().text()});
    }
    if (answer != ResumeOrder && !held_.releasing) {
        journal_.write(QStringLiteral("releasing"), {part});
        tell({QStringLiteral("releasing"), part});
        held_.releasing = true;
        released_.insert(part);
    }
}

bool StationProcess::signOn(Station& station) {
    options::OptionsMenu menu(station);
    menu.confirm(options::SignOnEntry);
    const options::SignOnForm form = menu.openSignOn();
    const int index = int(form.users.indexOf(run_.userId));
    menu.signOn(index, run_.password);
    if (station.state.userNumber != 0)
        return true;
    problem(QStringLiteral("sign-on as %1 failed").arg(run_.userId));
    return false;
}

// Setting 14 as a picker changes it: Options, Settings, the section, save;
// the program then ends and starts again with it.
Ending StationProcess::chooseSection(Station& station) {
    options::OptionsMenu menu(station);
    menu.confirm(options::SettingsEntry);
    const options::SettingsForm form = menu.openSettings();
    if (!form.sections.contains(run_.section) || ++sectionChanges_ > 1) {
        problem(QStringLiteral("section %1 cannot be set; the station offers %2")
                    .arg(run_.section, form.sections.join(u", ")));
        return Ending::Failed;
    }
    menu.saveSettings(form.path, run_.section);
    menu.confirm(options::ExitEntry);
    station.end();
    tell({QStringLiteral("section"), run_.section});
    return Ending::Restart;
}

// "Get Order" once: the listing first finishes or undoes a claim this
// station did not finish.
void StationProcess::listOnce(Station& station, HeadlessView& view, PickerPrompt& prompt) {
    OrderQueue queue(station, view);
    prompt.clear();
    queue.listOrders();
    tell({QStringLiteral("listed"), QString::number(queue.files().size())});
}

// After the start: what the journal says this station held must match what
// the store and the host folder show.
bool StationProcess::settle(Station& station, PickerPrompt& prompt, bool offered) {
    const StationState& state = station.state;
    if (held_.releasing) {
        if (storeHoldsOrder(state)) {
            hostFault(QStringLiteral("the return of %1 left the order in the store: %2")
                          .arg(held_.part, prompt.reportedFailures().join(u"; ")));
            return false;
        }
        journal_.write(QStringLiteral("released"), {held_.part});
        tell({QStringLiteral("released"), held_.part});
        held_ = Held();
        return true;
    }
    if (!offered) {
        if (held_.part.isEmpty())
            return true;
        // The order left the store before the journal said so: the
        // completion had reached its end.
        const QString rtn =
            state.hostPath + QStringLiteral("RTN/") +
            host::QueueName::claimedName(held_.part, state.userNumber, QStringLiteral(".RTN"));
        if (held_.finalizing && (QFileInfo::exists(rtn) || collected(rtn))) {
            journal_.write(QStringLiteral("done"), {held_.part});
            tell({QStringLiteral("done"), held_.part, QStringLiteral("0"), QStringLiteral("0")});
            held_ = Held();
            return true;
        }
        problem(QStringLiteral("%1 left the store without a return file").arg(held_.part));
        held_ = Held();
        return true;
    }
    // Resumed: every acknowledged confirmation must be in the store; a scan
    // cut off by the kill may have been stored or not.
    OrderPart part;
    if (!loadHeldPart(state, part))
        return false;
    if (held_.part != part.name) {
        // Killed after the import and before the journal heard of the claim.
        held_ = Held{part.name, false, false, {}, {}};
        journal_.write(QStringLiteral("claim"),
                       {part.name, QString::number(station.state.userNumber)});
    }
    journal_.write(QStringLiteral("resume"), {part.name});
    tell({QStringLiteral("resume"), part.name});
    const QMap<qint64, LineState> stored = storeStates(state);
    for (const OrderLine& line : part.lines) {
        const LineState acked = held_.acked.value(line.lineNumber, line.initial);
        const LineState got = stored.value(line.lineNumber);
        if (got == acked)
            continue;
        const auto intent = held_.intent.find(line.lineNumber);
        if (intent != held_.intent.end() && got == *intent) {
            held_.acked[line.lineNumber] = got;
            journal_.write(QStringLiteral("ack"),
                           {part.name, QString::number(line.lineNumber), got.text()});
            continue;
        }
        problem(QStringLiteral("%1 line %2: the store has %3 after the restart, acknowledged %4")
                    .arg(part.name)
                    .arg(line.lineNumber)
                    .arg(got.text(), acked.text()));
    }
    return true;
}

bool StationProcess::loadHeldPart(const StationState& state, OrderPart& part) {
    const auto claimed = host::listFiles(state.appPath, u"*.PND");
    if (!claimed || claimed->size() != 1) {
        problem(QStringLiteral("the program folder holds %1 claimed order files")
                    .arg(claimed ? claimed->size() : -1));
        return false;
    }
    const QString name = claimed->first();
    QString error;
    if (!readOrderPart(state.appPath + name, state.appPath + name.chopped(4) + ".IDX",
                       host::QueueName::queueNameOf(name, QStringLiteral(".ORD")), part, &error)) {
        problem(error);
        return false;
    }
    return true;
}

bool StationProcess::storeHoldsOrder(const StationState& state) {
    auto db = store::Database::open(state.dbPath);
    return db && store::storedOrderCount(*db).valueOr(0) > 0;
}

QMap<qint64, LineState> StationProcess::storeStates(const StationState& state) {
    QMap<qint64, LineState> states;
    auto db = store::Database::open(state.dbPath);
    const auto rows =
        db ? store::storedLineStates(*db) : Result<std::vector<store::StoredLineState>>(Failure());
    for (const store::StoredLineState& row : rows.valueOr({}))
        states[row.lineNumber.toLongLong()] = {Decimal::fromVariant(row.quantityShipped),
                                               row.confirmed.toInt() != 0,
                                               row.exceptionCode.toInt()};
    return states;
}

std::optional<QString> StationProcess::claimNext(Station& station, HeadlessView& view,
                                                 PickerPrompt& prompt, Ending& ending) {
    QElapsedTimer waiting;
    waiting.start();
    for (;;) {
        OrderQueue queue(station, view);
        prompt.clear();
        view.hidePreview();
        queue.listOrders();
        if (prompt.showed(QStringLiteral("message"), QStringLiteral("THERE ARE NO FILES"))) {
            ending = Ending::Idle;
            return std::nullopt;
        }
        // A listing that failed shows no queue: the picker tries again.
        bool mayOpen = !prompt.reportedFailures().isEmpty();
        for (const QString& failure : prompt.reportedFailures())
            hostFault(QStringLiteral("listing the queue: ") + failure);
        for (qsizetype i = 0; i < queue.files().size(); ++i) {
            const QString listed = queue.files()[i];
            if (refused_.contains(listed))
                continue;
            if (i > 0)
                queue.showOrderDetail(int(i));
            if (!view.acceptEnabled) { // a part may wait for an earlier part someone holds
                if (queue.selectedOrderFile().isEmpty()) {
                    refuse(listed, view.previewReason);
                } else {
                    const auto part = host::QueueName::parse(listed);
                    const QString earlier = part ? part->previousPartPrefix() : QString();
                    mayOpen |=
                        std::none_of(refused_.begin(), refused_.end(),
                                     [&](const QString& r) { return r.startsWith(earlier); });
                }
                continue;
            }
            const QString name = queue.selectedOrderFile();
            tell({QStringLiteral("accepting"), name});
            prompt.clear();
            queue.accept();
            if (storeHoldsOrder(station.state)) {
                held_ = Held{name, false, false, {}, {}};
                journal_.write(QStringLiteral("claim"),
                               {name, QString::number(station.state.userNumber)});
                tell({QStringLiteral("claim"), name});
                orderTimer_.start();
                scans_ = 0;
                return name;
            }
            const QString why = prompt.reportedFailures().join(u"; ");
            if (!prompt.showed(QStringLiteral("message"), QStringLiteral("taken by another"))) {
                if (faultsInjected() && ++claimFailures_[name] < 5)
                    hostFault(QStringLiteral("claim of %1: %2").arg(name, why));
                else
                    refuse(name, why);
            }
            mayOpen = true;
            break; // list again
        }
        if (!mayOpen) { // only orders the station refuses, and parts waiting for them
            ending = Ending::Idle;
            return std::nullopt;
        }
        if (waiting.elapsed() > 30000) {
            ending = Ending::Stuck;
            return std::nullopt;
        }
        QThread::msleep(20);
    }
}

// An order the station would not take: the import ended with its message, or
// the preview said why it cannot be claimed. The picker leaves it in the
// queue for the office and goes on with the next.
void StationProcess::refuse(const QString& name, const QString& why) {
    refused_.insert(name);
    journal_.write(QStringLiteral("refused"), {name, why});
    tell({QStringLiteral("refused"), name});
}

ScanPlan StationProcess::planScan(const OrderPart& part, const OrderLine& line,
                                  const LineState& state, int attempt) const {
    const QList<ScanCode> codes = part.codesOf(line.itemNumber);
    auto codeOfType = [&](int type) -> std::optional<ScanCode> {
        for (const ScanCode& c : codes)
            if (c.type == type)
                return c;
        return std::nullopt;
    };
    ScanPlan plan;
    plan.keypadAnswer = line.ordered.toString();
    if (run_.picker == PickerKind::Exact || attempt >= 8) {
        // The first code of the item, the ordered quantity, every exception
        // confirmed.
        plan.entry = codes.first().code;
        plan.codeType = codes.first().type;
        return plan;
    }
    QRandomGenerator random(quint32(stableHash(QStringLiteral("%1/%2/%3/%4")
                                                   .arg(part.name)
                                                   .arg(line.lineNumber)
                                                   .arg(attempt)
                                                   .arg(state.text()),
                                               run_.seed)));
    const int roll = int(random.bounded(100));
    if (roll < 6) { // a label from another shelf
        plan.entry = QStringLiteral("97") +
                     QString::number(random.bounded(1000000000u)).rightJustified(10, u'0');
        plan.codeType = unknownCode;
        return plan;
    }
    if (roll < 8) { // a smudged read
        plan.entry = QStringLiteral("40A") + QString::number(random.bounded(1000));
        plan.codeType = unreadableEntry;
        return plan;
    }
    const QString itemText = QString::number(line.itemNumber);
    const bool itemEntry = itemText.size() <= 6;
    const int kind = int(random.bounded(100));
    std::optional<ScanCode> code;
    if (line.unitLine)
        code = kind < 85 ? codeOfType(1) : kind < 95 ? std::nullopt : codeOfType(2);
    else
        code = kind < 60 ? std::nullopt : kind < 80 ? codeOfType(2) : codeOfType(1);
    if (code) {
        plan.entry = code->code;
        plan.codeType = code->type;
    } else if (itemEntry) {
        plan.entry = itemText;
        plan.codeType = itemNumberEntry;
    } else {
        plan.entry = codes.first().code;
        plan.codeType = codes.first().type;
    }
    const int key = int(random.bounded(100));
    if (key < 60)
        plan.keypadAnswer = line.ordered.toString();
    else if (key < 75)
        plan.keypadAnswer = (line.ordered - state.shipped).toString();
    else if (key < 85)
        plan.keypadAnswer = QStringLiteral("1");
    else if (key < 90)
        plan.keypadAnswer = QString();
    else if (key < 95)
        plan.keypadAnswer = (line.ordered + Decimal(1)).toString();
    else
        plan.keypadAnswer.reset();
    plan.confirmException = random.bounded(100) < 85;
    return plan;
}

// Scans one line until the station confirms it.
bool StationProcess::pickLine(Station& station, PickerPrompt& prompt, const OrderPart& part,
                              const OrderLine& line) {
    LineState state = storeStates(station.state).value(line.lineNumber);
    for (int attempt = 0; attempt < 40 && !state.confirmed; ++attempt)
        state = scanOnce(station, prompt, part, line, planScan(part, line, state, attempt));
    return state.confirmed;
}

// A line whose item stands on an earlier line of the order: every scan of
// the item goes to that earlier line, and once it is confirmed the station
// refuses the item. The picker scans it once, sees what the station does,
// and leaves the line open.
void StationProcess::scanRepeatedItem(Station& station, PickerPrompt& prompt, const OrderPart& part,
                                      const OrderLine& line) {
    const OrderLine& first = *part.firstLineOf(line.itemNumber);
    const LineState before = storeStates(station.state).value(line.lineNumber);
    const LineState firstState = storeStates(station.state).value(first.lineNumber);
    scanOnce(station, prompt, part, first, planScan(part, line, before, 0));
    const LineState after = storeStates(station.state).value(line.lineNumber);
    if (after != before)
        problem(QStringLiteral("%1 line %2: a scan of item %3 changed this line to %4; line %5 "
                               "(%6) holds the item first")
                    .arg(part.name)
                    .arg(line.lineNumber)
                    .arg(line.itemNumber)
                    .arg(after.text())
                    .arg(first.lineNumber)
                    .arg(firstState.text()));
}

// One scan meant for `target`, the line its item goes to, checked against
// the rules as the picker knows them. Returns the line's stored state after.
LineState StationProcess::scanOnce(Station& station, PickerPrompt& prompt, const OrderPart& part,
                                   const OrderLine& target, const ScanPlan& plan) {
    const LineState state = storeStates(station.state).value(target.lineNumber);
    const ScanOutcome want = expectScan(target, state, plan, settings_);
    if (want.after != state)
        journal_.write(QStringLiteral("intent"),
                       {part.name, QString::number(target.lineNumber), want.after.text()});
    prompt.clear();
    prompt.keypadAnswers.clear();
    prompt.keypadAnswers.enqueue(plan.keypadAnswer);
    prompt.confirmException = plan.confirmException;
    station.scanEntry(plan.entry);
    ++scans_;
    const LineState got = storeStates(station.state).value(target.lineNumber);
    QStringList wrong;
    if (got != want.after)
        wrong << QStringLiteral("stored %1, expected %2").arg(got.text(), want.after.text());
    if ((prompt.count(QStringLiteral("keypad")) > 0) != want.keypad)
        wrong << QStringLiteral("keypad %1").arg(want.keypad ? "missing" : "unexpected");
    if (prompt.showed(QStringLiteral("choose"), QStringLiteral("Tarvo Exception")) !=
        want.exceptionPrompt)
        wrong << QStringLiteral("exception prompt %1")
                     .arg(want.exceptionPrompt ? "missing" : "unexpected");
    if (prompt.showed(QStringLiteral("message"), QStringLiteral("was not found")) != want.notFound)
        wrong
            << QStringLiteral("not-found message %1").arg(want.notFound ? "missing" : "unexpected");
    if (prompt.showed(QStringLiteral("message"), QStringLiteral("already been completed")) !=
        want.alreadyConfirmed)
        wrong << QStringLiteral("already-confirmed message %1")
                     .arg(want.alreadyConfirmed ? "missing" : "unexpected");
    const bool invalid = plan.codeType == unreadableEntry;
    const QStringList failures = prompt.reportedFailures();
    if (failures.size() != (invalid ? 1 : 0))
        wrong << failures;
    if (!wrong.isEmpty())
        problem(QStringLiteral("%1 line %2 scan \"%3\" (%4, keypad \"%5\"): %6")
                    .arg(part.name)
                    .arg(target.lineNumber)
                    .arg(plan.entry)
                    .arg(plan.codeType)
                    .arg(plan.keypadAnswer.value_or(QStringLiteral("ESC")), wrong.join(u"; ")));
    if (got != state)
        journal_.write(QStringLiteral("ack"),
                       {part.name, QString::number(target.lineNumber), got.text()});
    tell({QStringLiteral("scan"), part.name});
    return got;
}

Ending StationProcess::pickAndFinish(Station& station, PickerPrompt& prompt) {
    OrderPart part;
    if (!loadHeldPart(station.state, part))
        return Ending::Failed;
    if (!orderTimer_.isValid())
        orderTimer_.start();
    const quint64 h =
        stableHash(part.name + u'#' + QString::number(station.state.userNumber), run_.seed);
    const bool release = run_.mode == RunMode::Pick && !released_.contains(part.name) &&
                         unitShare(h) < run_.releaseShare;
    const qsizetype releaseAfter =
        qsizetype((h >> 20) % quint64(std::max<qsizetype>(1, part.lines.size())));
    QList<const OrderLine*> lines;
    for (const OrderLine& l : part.lines)
        lines << &l;
    std::stable_sort(lines.begin(), lines.end(),
                     [](auto* a, auto* b) { return a->lineNumber < b->lineNumber; });
    for (const OrderLine* line : lines) {
        const QMap<qint64, LineState> states = storeStates(station.state);
        if (release && std::count_if(states.begin(), states.end(), [](const LineState& s) {
                           return s.confirmed;
                       }) >= releaseAfter) {
            journal_.write(QStringLiteral("releasing"), {part.name});
            tell({QStringLiteral("releasing"), part.name});
            held_.releasing = true;
            released_.insert(part.name);
            return Ending::Release;
        }
        if (states.value(line->lineNumber).confirmed || part.codesOf(line->itemNumber).isEmpty())
            continue;
        // A realistic picker leaves the odd line it cannot find.
        if (run_.picker == PickerKind::Realistic &&
            stableHash(part.name + QString::number(line->lineNumber), run_.seed) % 40 == 0)
            continue;
        if (part.firstLineOf(line->itemNumber) != line) {
            scanRepeatedItem(station, prompt, part, *line);
            continue;
        }
        if (!pickLine(station, prompt, part, *line))
            problem(QStringLiteral("%1 line %2 not confirmed after 40 scans")
                        .arg(part.name)
                        .arg(line->lineNumber));
    }
    return finalize(station, prompt, part) ? Ending::Completed : Ending::Failed;
}

bool StationProcess::finalize(Station& station, PickerPrompt& prompt, const OrderPart& part) {
    if (run_.picker == PickerKind::Realistic) {
        const quint64 h = stableHash(part.name + QStringLiteral("#final"), run_.seed);
        prompt.bundles = QString::number(1 + h % 4);
        prompt.location = QString::number(1 + (h >> 8) % 40);
    }
    for (int attempt = 0; attempt < (faultsInjected() ? 30 : 3); ++attempt) {
        journal_.write(QStringLiteral("finalize"), {part.name, prompt.bundles, prompt.location});
        held_.finalizing = true;
        tell({QStringLiteral("finalize"), part.name});
        prompt.clear();
        cmdfinalize_Click(station);
        if (!storeHoldsOrder(station.state)) {
            journal_.write(QStringLiteral("done"), {part.name});
            held_ = Held();
            tell({QStringLiteral("done"), part.name, QString::number(scans_),
                  QString::number(orderTimer_.elapsed())});
            orderTimer_.invalidate();
            return true;
        }
        hostFault(QStringLiteral("finalize of %1 stopped: %2")
                      .arg(part.name, prompt.reportedFailures().join(u"; ")));
    }
    return false;
}

} // namespace

int runStation(const StationRun& run) {
    StationProcess process(run);
    return process.run();
}

} // namespace tarvo::fleet
