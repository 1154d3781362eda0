#pragma once

#include "fleet/order_files.h"

#include <QMap>
#include <QSet>
#include <QStringList>

namespace tarvo::fleet {

struct StationRecord {
    int index = 0;
    qint32 userNumber = 0;
    QString programFolder;
    QString journalPath;
};

// An order file the stations must leave in the queue as the host wrote it:
// one they refuse, or a later part of such an order, which can never open.
struct UntakenPart {
    QString reason;
    bool refused = true;
    std::optional<QByteArray> order; // its bytes at the start; none when missing
    QString indexName;               // its index file as the station finds it
    std::optional<QByteArray> index;
};

// A return file that the host collected from RTN during the run: its name
// there, and where it went.
struct CollectedReturn {
    QString name;
    QString path;
};

// One check of the end of a run and what it found wrong.
struct CheckResult {
    QString name;
    QStringList problems;
};

// What the host folder, the stations' folders and their journals say after
// the run, against the order parts queued at its start: `parts` each
// completed once, `untaken` each left where it was. `earlierReturns` are the
// return files that were in RTN before the run; `collected` the ones the host
// took out of RTN during it, which count as returned as much as those in RTN.
QList<CheckResult> checkFleet(const QString& hostPath, const QMap<QString, OrderPart>& parts,
                              const QMap<QString, UntakenPart>& untaken,
                              const QList<StationRecord>& stations,
                              const QSet<QString>& earlierReturns,
                              const QList<CollectedReturn>& collected = {});

} // namespace tarvo::fleet
