#pragma once

#include <QString>

namespace tarvo::fleet {

enum class PickerKind { Exact, Realistic };

// One headless station process of the fleet.
struct StationRun {
    int index = 1;         // station k signs on as the k-th user
    QString programFolder; // its own station folder
    QString journalPath;
    QString userId;
    QString password;
    PickerKind picker = PickerKind::Realistic;
    quint32 seed = 1;
    double releaseShare = 0;
    bool verbose = false;
};

// Runs the station until the queue is empty: signs on when nobody is,
// resumes or returns an order left from a killed run, then claims, picks
// and completes orders. Tells the fleet what it does on stdout, one event a
// line. Returns the exit status: 0 when the queue is empty and every check
// of its own held.
int runStation(const StationRun& run);

} // namespace tarvo::fleet
