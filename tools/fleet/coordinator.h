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
    QStringList sections; // the stations' sections in turn; empty: as their databases say
    // Kills at a random moment after a start or a release's return begins
    // (recovery, "Return Order", any host step): the share of those.
    double killAnywhereShare = 0;
    // The share of a station's lives in which a second process is started
    // on its program folder, which the station must refuse.
    double secondStartShare = 0;
    // The share of the last parts' return files the host collects from RTN.
    double collectShare = 0;
    QString collectFolder; // where collected files go; set by the run
    // Faults through the fault library: the chance of each listing call or
    // rename under the host folder to fail, of the kinds ("list",
    // "renamed"); the library, and whether the host folder answers as an
    // SMB share does.
    double faultRate = 0;
    QString faultKinds = QStringLiteral("list,renamed");
    QString faultLibrary; // empty: found beside the fleet in tests/bin
    bool emulateShare = false;
    QString faultLog;      // the library's record of its faults; set by the run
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
