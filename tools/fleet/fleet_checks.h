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

// One check of the end of a run and what it found wrong.
struct CheckResult {
    QString name;
    QStringList problems;
};

// What the host folder, the stations' folders and their journals say after
// the run, against the order parts queued at its start. `earlierReturns` are
// the return files that were in RTN before the run.
QList<CheckResult> checkFleet(const QString& hostPath, const QMap<QString, OrderPart>& parts,
                              const QList<StationRecord>& stations,
                              const QSet<QString>& earlierReturns);

} // namespace tarvo::fleet
