#pragma once

#include "fleet/station_run.h"

#include <QString>
#include <QStringList>

namespace tarvo::fleet {

struct FleetOptions {
    QString hostFolder; // an existing host folder; empty: generate one
    int orders = 40;    // generated orders
    int stations = 1;
    PickerKind picker = PickerKind::Realistic;
    quint32 seed = 1;
    double killShare = 0;
    double releaseShare = 0;
    QStringList sections;  // the stations' sections in turn; empty: as their databases say
    QString stationFolder; // an existing station folder for the one station; empty: a new one
    QString workFolder;    // empty: a temporary folder, removed after a passing run
    int timeoutSeconds = 900;
    bool verbose = false;
};

// Sets up the host and the station folders, runs one process per station,
// kills and restarts them as asked, and checks the host folder at the end.
// Returns the exit status: 0 only when every check holds.
int runFleet(const FleetOptions& options);

} // namespace tarvo::fleet
