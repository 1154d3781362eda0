#include "fleet/fleet_checks.h"

#include "fleet/journal.h"
#include "host/file_pattern.h"
#include "store/database.h"

#include <QDir>
#include <QFile>

namespace tarvo::fleet {

namespace {

// What the journals say about one order part.
struct PartHistory {
    struct Hold {
        int station = 0;
        qint64 from = 0;
        qint64 to = -1; // -1: never let go
        bool done = false;
    };
    QList<Hold> holds;
    // From the completing station's last claim of the part.
    QMap<qint64, LineState> picked;
    QString bundles;
    QString location;
    qint32 finalizedBy = 0;
};

void readHistories(const QList<StationRecord>& stations, QMap<QString, PartHistory>& histories,
                   QStringList& stationProblems) {
    for (const StationRecord& s : stations) {
        QMap<QString, QMap<qint64, LineState>> picking; // this station's current hold
        QMap<QString, QPair<QString, QString>> finals;
        for (const JournalEntry& e : Journal::read(s.journalPath)) {
            if (e.event == u"problem") {
                stationProblems
                    << QStringLiteral("station %1: %2").arg(s.index).arg(e.args.join(u' '));
                continue;
            }
            const QString part = e.args.value(0);
            PartHistory& h = histories[part];
            if (e.event == u"claim") {
                h.holds << PartHistory::Hold{s.index, e.time, -1, false};
                picking[part].clear();
            } else if (e.event == u"ack") {
                const QStringList st = e.args.value(2).split(u'/');
                if (auto state = LineState::fromText(st.value(0), st.value(1), st.value(2)))
                    picking[part][e.args.value(1).toLongLong()] = *state;
            } else if (e.event == u"finalize") {
                finals[part] = {e.args.value(1), e.args.value(2)};
            } else if (e.event == u"releasing" || e.event == u"done") {
                if (!h.holds.isEmpty() && h.holds.last().station == s.index &&
                    h.holds.last().to < 0) {
                    h.holds.last().to = e.time;
                    h.holds.last().done = e.event == u"done";
                } else {
                    stationProblems << QStringLiteral("station %1: %2 %3 without a claim")
                                           .arg(s.index)
                                           .arg(e.event, part);
                }
                if (e.event == u"done") {
                    h.picked = picking.value(part);
                    h.bundles = finals.value(part).first;
                    h.location = finals.value(part).second;
                    h.finalizedBy = s.userNumber;
                }
            }
        }
    }
}

// Holds of one part by different stations never overlap, and it is
// completed exactly once.
QStringList checkHolds(const QString& part, QList<PartHistory::Hold> holds) {
    QStringList problems;
    std::sort(holds.begin(), holds.end(), [](auto& a, auto& b) { return a.from < b.from; });
    int done = 0;
    for (qsizetype i = 0; i < holds.size(); ++i) {
        done += holds[i].done ? 1 : 0;
        if (holds[i].to < 0)
            problems << QStringLiteral("%1: station %2 never let go of it")
                            .arg(part)
                            .arg(holds[i].station);
        if (i > 0 && (holds[i - 1].to < 0 || holds[i].from < holds[i - 1].to))
            problems << QStringLiteral("%1: claimed by station %2 while station %3 held it")
                            .arg(part)
                            .arg(holds[i].station)
                            .arg(holds[i - 1].station);
    }
    if (done != 1)
        problems << QStringLiteral("%1: completed %2 times").arg(part).arg(done);
    return problems;
}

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
    auto rows = db ? db->select(QStringLiteral("SELECT count(*) FROM Order_Header")) : std::nullopt;
    if (!rows || rows->empty() || rows->front().value(0).toInt() != 0)
        problems << QStringLiteral("station %1 still holds an order").arg(s.index);
    return problems;
}

} // namespace

QList<CheckResult> checkFleet(const QString& hostPath, const QMap<QString, OrderPart>& parts,
                              const QList<StationRecord>& stations,
                              const QSet<QString>& earlierReturns) {
    QMap<QString, PartHistory> histories;
    CheckResult stationChecks{QStringLiteral("the stations' own checks (scans, restarts)"), {}};
    readHistories(stations, histories, stationChecks.problems);

    CheckResult oneReturn{QStringLiteral("exactly one return file per order file in RTN"), {}};
    CheckResult complete{QStringLiteral("each return file complete and matching the order and "
                                        "the scans"),
                         {}};
    CheckResult leftovers{QStringLiteral("OUT and PND hold nothing of a completed order"), {}};
    CheckResult claims{QStringLiteral("no order claimed twice"), {}};
    CheckResult clean{QStringLiteral("the program folders are clean"), {}};

    QMap<QString, QStringList> returns;
    const QString rtn = hostPath + QStringLiteral("RTN/");
    for (const QString& name : QDir(rtn).entryList(QDir::Files | QDir::Hidden)) {
        if (earlierReturns.contains(name))
            continue;
        if (name.startsWith(u'.'))
            oneReturn.problems << "a temporary file is left in RTN: " + name;
        else
            returns[queueNameOf(name)] << name;
    }
    for (auto it = returns.begin(); it != returns.end(); ++it)
        if (!parts.contains(it.key()))
            oneReturn.problems << "a return file for no queued order: " + it->join(u", ");

    for (const OrderPart& part : parts) {
        const QStringList found = returns.value(part.name);
        if (found.size() != 1) {
            oneReturn.problems
                << QStringLiteral("%1: %2 return files").arg(part.name).arg(found.size());
        }
        const PartHistory history = histories.value(part.name);
        claims.problems << checkHolds(part.name, history.holds);
        for (const char* folder : {"OUT", "PND"})
            for (const QString& name : filesOfPart(hostPath + QLatin1String(folder), part.base))
                leftovers.problems << QStringLiteral("%1/%2").arg(QLatin1String(folder), name);
        if (found.size() != 1)
            continue;
        QFile file(rtn + found.first());
        if (!file.open(QIODevice::ReadOnly)) {
            complete.problems << "cannot read " + found.first();
            continue;
        }
        const QString user =
            QStringLiteral("_USER%1.RTN").arg(history.finalizedBy, 5, 10, QChar('0'));
        if (!found.first().endsWith(user))
            complete.problems << QStringLiteral("%1: not the name of the finalizing user %2")
                                     .arg(found.first())
                                     .arg(history.finalizedBy);
        const auto bundles = Decimal::parse(history.bundles);
        for (const QString& p :
             compareReturnFile(file.readAll(), part, history.picked, history.finalizedBy,
                               bundles ? bundles->toString() : history.bundles, history.location))
            complete.problems << found.first() + ": " + p;
    }
    for (const StationRecord& s : stations)
        clean.problems << checkProgramFolder(s);
    return {oneReturn, complete, leftovers, claims, clean, stationChecks};
}

} // namespace tarvo::fleet
