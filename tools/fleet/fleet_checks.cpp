/*
 * Judges a finished run by setting the host folder, the station folders and the journals against
 * the order parts queued at its start. checkFleet first replays the journals into one history per
 * part, where each claim becomes a hold, then groups the return files by queue name and passes
 * both to the helper checks. A helper returns one text per fault found, so an empty list means its
 * check holds. The stations must have stopped before, as an order still held at that point is
 * reported.
 */
#include "fleet/fleet_checks.h"

#include "fleet/journal.h"
#include "host/file_pattern.h"
#include "host/queue_name.h"
#include "store/database.h"
#include "store/station_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tarvo::fleet {

namespace {

// What the journals say about one order part.
struct PartHistory {
    // One claim of the part by one station, from its "claim" to the "releasing" or "done" that
    // ends it. A hold stays open across a kill and restart, because the station appends to the
    // same journal.
    struct Hold {
        int station = 0;
        qint32 userNumber = 0;
        qint64 from = 0;
        qint64 to = -1;         // -1: never let go
        bool finalized = false; // Finalize was pressed while it was held
        bool done = false;      // the station saw its completion end
        // Keyed by the line number in the "ack" record; a later ack of the same line replaces the
        // earlier one, so the last state is what the return file is compared with.
        QMap<qint64, LineState> picked;
        QString bundles;
        QString location;
    };
    // Filled journal after journal, so in time order within one station but not between stations.
    QList<Hold> holds;
    QStringList refusals;

    // The hold that wrote the return file: the last one that finalized. A
    // station stopped between the copy to RTN and its journal's "done" still
    // completed the order; the host's RTN folder says so, not the journal.
    const Hold* finalizing() const {
        // Searches backwards and looks at `finalized`, not `done`. The pointer leads into `holds`
        // and is good only while that list is unchanged.
        for (auto it = holds.crbegin(); it != holds.crend(); ++it)
            if (it->finalized)
                return &*it;
        return nullptr;
    }
};

// Replays one journal in the order written. Histories are shared by all stations, while the open
// holds are local to the call, so a station can only end its own claims. A hold still open at the
// end of the journal keeps `to` at -1, which checkHolds reports.
void readJournal(const StationRecord& s, const QList<JournalEntry>& journal,
                 QMap<QString, PartHistory>& histories, QStringList& stationProblems) {
    // Keeps indexes rather than pointers, because appending another hold can move the list's
    // storage.
    QMap<QString, qsizetype> holding; // part -> its open hold of this station
    for (const JournalEntry& e : journal) {
        if (e.event == u"problem") {
            stationProblems << QStringLiteral("station %1: %2").arg(s.index).arg(e.args.join(u' '));
            continue;
        }
        const QString part = e.args.value(0);
        // Creates an empty history even for events that name no part. That does no harm, since
        // checkFleet looks histories up by part name and never walks them.
        PartHistory& h = histories[part];
        // Looked up again for each entry. The claim branch, which appends to the list, must not
        // use this pointer afterwards.
        PartHistory::Hold* held = holding.contains(part) ? &h.holds[holding[part]] : nullptr;
        if (e.event == u"claim") {
            // The user the station was signed on as; older journals name none.
            bool named = false;
            const qint32 user = e.args.value(1).toInt(&named);
            PartHistory::Hold hold{};
            hold.station = s.index;
            hold.userNumber = named ? user : s.userNumber;
            hold.from = e.time;
            h.holds << hold;
            // A second claim without an end in between takes over this slot; the earlier hold then
            // stays open for good and shows up in checkHolds.
            holding[part] = h.holds.size() - 1;
        } else if (e.event == u"refused") {
            h.refusals << QStringLiteral("station %1: %2").arg(s.index).arg(e.args.value(1));
        } else if (e.event == u"ack" && held) {
            // The state is one word of three pieces joined by slashes. Missing pieces are read as
            // empty text, and an ack that does not parse leaves the line's earlier state in place.
            const QStringList st = e.args.value(2).split(u'/');
            if (auto state = LineState::fromText(st.value(0), st.value(1), st.value(2)))
                held->picked[e.args.value(1).toLongLong()] = *state;
        } else if (e.event == u"finalize" && held) {
            held->finalized = true;
            held->bundles = e.args.value(1);
            held->location = e.args.value(2);
        } else if (e.event == u"releasing" || e.event == u"done") {
            // A return ends the hold at "releasing", not at "released": another station may claim
            // the file before this one has written "released", and the later time would make that
            // look like an overlap.
            if (held) {
                held->to = e.time;
                held->done = e.event == u"done";
                holding.remove(part);
            } else {
                // The first end removes the part from `holding`, so a second end for the same
                // claim is reported here as well.
                stationProblems << QStringLiteral("station %1: %2 %3 without a claim")
                                       .arg(s.index)
                                       .arg(e.event, part);
            }
        }
    }
}

// Holds of one part by different stations never overlap, and no two of them
// complete it.
QStringList checkHolds(const QString& part, QList<PartHistory::Hold> holds) {
    QStringList problems;
    // The list is taken by value so that it can be sorted here. Only after sorting by start is it
    // enough to compare each hold with the one before it.
    std::sort(holds.begin(), holds.end(), [](auto& a, auto& b) { return a.from < b.from; });
    const auto done = std::count_if(holds.begin(), holds.end(), [](auto& h) { return h.done; });
    if (done > 1)
        problems << QStringLiteral("%1: completed %2 times").arg(part).arg(done);
    for (qsizetype i = 0; i < holds.size(); ++i) {
        if (holds[i].to < 0)
            problems << QStringLiteral("%1: station %2 never let go of it")
                            .arg(part)
                            .arg(holds[i].station);
        // A hold from 100 to 200 followed by one from 150 is reported, since 150 < 200; one
        // starting at exactly 200 is not. After a hold that never ended, any later one counts as
        // an overlap, whichever station made it.
        if (i > 0 && (holds[i - 1].to < 0 || holds[i].from < holds[i - 1].to))
            problems << QStringLiteral("%1: claimed by station %2 while station %3 held it")
                            .arg(part)
                            .arg(holds[i].station)
                            .arg(holds[i - 1].station);
    }
    return problems;
}

// Finds files whose name begins with the base, whatever their case or extension. A leading dot is
// skipped for the comparison, so with base "ABC" the hidden ".abc.tmp" is found too, and it is
// returned with its dot.
QStringList filesOfPart(const QString& folder, const QString& base) {
    QStringList found;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const QString plain = name.startsWith(u'.') ? name.mid(1) : name;
        if (plain.startsWith(base, Qt::CaseInsensitive))
            found << name;
    }
    return found;
}

QStringList checkProgramFolder(const StationRecord& s) {
    QStringList problems;
    const auto left = host::listFiles(s.programFolder, u"*.PND;*.IDX;*.ORD;*.RTN");
    if (left && !left->isEmpty())
        problems << QStringLiteral("station %1 keeps %2").arg(s.index).arg(left->join(u", "));
    auto db = store::Database::open(s.programFolder + QStringLiteral("/tarvo.mdb"));
    // A database that cannot be opened or counted becomes a failure and is reported like a held
    // order, so an unreadable store cannot pass as an empty one.
    const auto orders = db ? store::storedOrderCount(*db) : Result<qint64>(Failure());
    if (!orders || *orders != 0)
        problems << QStringLiteral("station %1 still holds an order").arg(s.index);
    return problems;
}

// Compares the file with what the finalizing hold recorded: its user, acknowledged line states,
// bundles and location. Without such a hold there is nothing to compare with, so that is the only
// problem returned.
QStringList checkReturnFile(const QString& path, const OrderPart& part,
                            const PartHistory& history) {
    const QString name = QFileInfo(path).fileName();
    const PartHistory::Hold* hold = history.finalizing();
    if (!hold)
        return {name + ": no station finalized this order"};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {"cannot read " + name};
    QStringList problems;
    // The number is padded with zeros to five digits: user 7 must give a name ending in
    // "_USER00007.RTN", in exactly this case.
    const QString user = QStringLiteral("_USER%1.RTN").arg(hold->userNumber, 5, 10, QChar('0'));
    if (!name.endsWith(user))
        problems << QStringLiteral("%1: not the name of the finalizing user %2")
                        .arg(name)
                        .arg(hold->userNumber);
    // The journal has the bundles as text, so they are parsed and written out again to get the
    // Decimal form; text that does not parse is compared as it stands.
    const auto bundles = Decimal::parse(hold->bundles);
    for (const QString& p :
         compareReturnFile(file.readAll(), part, hold->picked, hold->userNumber,
                           bundles ? bundles->toString() : hold->bundles, hold->location))
        problems << name + ": " + p;
    return problems;
}

// An order file the stations must not take is in OUT as the host wrote it,
// with no return file; a refused one was tried and refused.
QStringList checkUntaken(const QString& hostPath, const QString& name, const UntakenPart& untaken,
                         const PartHistory& history, const QStringList& returned) {
    QStringList problems;
    const QString out = hostPath + QStringLiteral("OUT/");
    // Presence must match as well as content: with no bytes recorded, the file must still be
    // missing, and one that has appeared since is a problem.
    auto unchanged = [&](const QString& file, const std::optional<QByteArray>& bytes) {
        QFile f(out + file);
        const bool there = f.open(QIODevice::ReadOnly);
        if (there != bytes.has_value() || (there && f.readAll() != *bytes))
            problems << QStringLiteral("%1: OUT/%2 is not as the host wrote it").arg(name, file);
    };
    unchanged(name, untaken.order);
    unchanged(untaken.indexName, untaken.index);
    if (!returned.isEmpty())
        problems << QStringLiteral("%1 (%2) was returned: %3")
                        .arg(name, untaken.reason, returned.join(u", "));
    if (!history.holds.isEmpty() && history.finalizing())
        problems << QStringLiteral("%1 (%2) was finalized").arg(name, untaken.reason);
    // Later parts of a refused order have `refused` false: they can never open, so no station gets
    // to refuse them.
    if (untaken.refused && history.refusals.isEmpty())
        problems
            << QStringLiteral("%1 (%2): no station said it refused it").arg(name, untaken.reason);
    return problems;
}

// The station's own log (tarvo.log in its program folder) names every claim
// its journal holds, and how the claim ended: a finalize for a completed
// hold, a release of the order for one returned to the queue.
QStringList checkStationLog(const StationRecord& s, const QList<JournalEntry>& journal,
                            const QMap<QString, OrderPart>& parts) {
    // The name is appended without a separator, so programFolder must end with a slash.
    QFile file(s.programFolder + QStringLiteral("tarvo.log"));
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("station %1 wrote no log").arg(s.index)};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // Both the step and the words must be on the same line; the spaces around the step keep it
    // from matching part of a longer word.
    auto logged = [&](const QString& step, const QString& words) {
        return std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
            return line.contains(QStringLiteral(" host ") + step + u' ') && line.contains(words);
        });
    };
    QStringList problems;
    for (const JournalEntry& e : journal) {
        const QString part = e.args.value(0);
        const QString order = QStringLiteral("order %1").arg(parts.value(part).orderNumber);
        // Drops the four characters of the extension, as in ".ORD", because the finalize line is
        // searched for the base name only.
        const QString base = part.chopped(4);
        if (e.event == u"claim" &&
            !logged(QStringLiteral("claim"), part + QStringLiteral(" claimed")))
            problems
                << QStringLiteral("station %1: no claim of %2 in its log").arg(s.index).arg(part);
        else if (e.event == u"done" && !logged(QStringLiteral("finalize"), base))
            problems << QStringLiteral("station %1: no finalize of %2 in its log")
                            .arg(s.index)
                            .arg(part);
        else if (e.event == u"released" && !logged(QStringLiteral("release"), order + u':') &&
                 !logged(QStringLiteral("release"), order + u' '))
            problems
                << QStringLiteral("station %1: no release of %2 in its log").arg(s.index).arg(part);
    }
    return problems;
}

} // namespace

QList<CheckResult> checkFleet(const QString& hostPath, const QMap<QString, OrderPart>& parts,
                              const QMap<QString, UntakenPart>& untaken,
                              const QList<StationRecord>& stations,
                              const QSet<QString>& earlierReturns,
                              const QList<CollectedReturn>& collected) {
    QMap<QString, PartHistory> histories;
    CheckResult stationChecks{QStringLiteral("the stations' own checks (scans, restarts)"), {}};
    // Runs parallel to `stations`: journals[i] belongs to stations[i], which the log check at the
    // end relies on.
    QList<QList<JournalEntry>> journals;
    for (const StationRecord& s : stations) {
        journals << Journal::read(s.journalPath);
        readJournal(s, journals.last(), histories, stationChecks.problems);
    }

    CheckResult oneReturn{
        QStringLiteral("exactly one return file per order file (in RTN or collected)"), {}};
    CheckResult complete{QStringLiteral("each return file complete and matching the order and "
                                        "the scans"),
                         {}};
    CheckResult leftovers{QStringLiteral("OUT and PND hold nothing of a completed order"), {}};
    CheckResult claims{QStringLiteral("no order claimed twice"), {}};
    CheckResult refusals{QStringLiteral("refused orders left in the queue, good ones taken"), {}};
    CheckResult clean{QStringLiteral("the program folders are clean"), {}};
    CheckResult logs{
        QStringLiteral("every claim in the station's log, with its finalize or release"), {}};

    // Every return file of the run, by the queue name of its order part:
    // those in RTN and those the host collected, each counted on its own.
    QMap<QString, QList<CollectedReturn>> returns;
    const QString rtn = hostPath + QStringLiteral("RTN/");
    // Hidden files are listed too, as temporary files start with a dot and would otherwise go
    // unnoticed.
    for (const QString& name : QDir(rtn).entryList(QDir::Files | QDir::Hidden)) {
        if (earlierReturns.contains(name))
            continue;
        if (name.startsWith(u'.'))
            oneReturn.problems << "a temporary file is left in RTN: " + name;
        else
            returns[host::QueueName::queueNameOf(name, QStringLiteral(".ORD"))]
                << CollectedReturn{name, rtn + name};
    }
    // The key comes from the name the file had in RTN. A part with one copy collected and another
    // in RTN therefore has two entries and fails the check for exactly one.
    for (const CollectedReturn& r : collected)
        returns[host::QueueName::queueNameOf(r.name, QStringLiteral(".ORD"))]
            << CollectedReturn{QStringLiteral("collected ") + r.name, r.path};
    auto names = [](const QList<CollectedReturn>& files) {
        QStringList list;
        for (const CollectedReturn& f : files)
            list << f.name;
        return list;
    };
    // Returns of untaken parts are passed over here because checkUntaken reports them, with the
    // reason.
    for (auto it = returns.begin(); it != returns.end(); ++it)
        if (!parts.contains(it.key()) && !untaken.contains(it.key()))
            oneReturn.problems << "a return file for no queued order: " + names(*it).join(u", ");

    for (const OrderPart& part : parts) {
        const QList<CollectedReturn> found = returns.value(part.name);
        if (found.size() != 1)
            oneReturn.problems << QStringLiteral("%1: %2 return files%3")
                                      .arg(part.name)
                                      .arg(found.size())
                                      .arg(found.isEmpty()
                                               ? QString()
                                               : QStringLiteral(": ") + names(found).join(u", "));
        // A part that no journal mentions gets an empty history, so a return file found for it is
        // reported as finalized by no station.
        const PartHistory history = histories.value(part.name);
        claims.problems << checkHolds(part.name, history.holds);
        for (const QString& why : history.refusals)
            refusals.problems << QStringLiteral("%1 was refused by %2").arg(part.name, why);
        for (const char* folder : {"OUT", "PND"})
            for (const QString& name : filesOfPart(hostPath + QLatin1String(folder), part.base))
                leftovers.problems << QStringLiteral("%1/%2").arg(QLatin1String(folder), name);
        // With none or several there is no single file to compare, and the count above has already
        // been reported.
        if (found.size() == 1)
            complete.problems << checkReturnFile(found.first().path, part, history);
    }
    for (auto it = untaken.begin(); it != untaken.end(); ++it)
        refusals.problems << checkUntaken(hostPath, it.key(), *it, histories.value(it.key()),
                                          names(returns.value(it.key())));
    for (qsizetype i = 0; i < stations.size(); ++i) {
        clean.problems << checkProgramFolder(stations[i]);
        logs.problems << checkStationLog(stations[i], journals[i], parts);
    }
    return {oneReturn, complete, leftovers, claims, refusals, clean, logs, stationChecks};
}

} // namespace tarvo::fleet
