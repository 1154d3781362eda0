#pragma once

#include <QString>
#include <QTextStream>

namespace tarvo::provision {

// What a new station folder gets.
struct StationSetup {
    QString folder;          // the station folder; created when needed
    QString hostFolder;      // stored as the host data folder when not empty
    bool refresh = false;    // loads the host's reference files
    bool copyProgram = true; // puts the station program beside which this tool was built
};

// Makes the folder a station folder: the program, the delivered database
// unless one is there, the alert sound unless there is one, then the host
// folder setting and the reference data. Progress goes to `out`, problems to
// stderr. Returns 0; 1 when a step failed; `setUpWithMessages` when every
// step ran but the station showed a message (a reference line it refused).
constexpr int setUpWithMessages = 2;
int setUpStation(const StationSetup& setup, QTextStream& out);

} // namespace tarvo::provision
