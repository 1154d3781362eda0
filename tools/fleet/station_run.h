#pragma once

#include "fleet/picker_prompt.h"

#include <QString>

#include <optional>

namespace tarvo::fleet {

enum class PickerKind { Exact, Realistic };

// How far one run of a station goes.
enum class RunMode {
    Pick,         // every order it can claim, until the queue is empty
    Hold,         // claims one order (or keeps the one it holds) and ends with it in the store
    FinalizeOnly, // confirms every line of the order it holds, finalizes it and ends
    RecoverOnly,  // starts, answers the pending-order question, lists the queue once and ends
};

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
    RunMode mode = RunMode::Pick;
    // The answer to the pending-order question at the first start; none:
    // "Resume Order", or "Return Order" when the journal says a return was
    // under way.
    std::optional<PendingAnswer> pending;
    // The work section (setting 14) to pick in; empty: the station's own.
    QString section;
};

// Runs the station until the queue is empty: signs on when nobody is,
// resumes or returns an order left from a killed run, then claims, picks
// and completes orders; or only as far as the mode says. Tells what it does
// on stdout, one event a line (tools/fleet/main.cpp lists them). Returns
// the exit status: 0 when the run got as far as its mode asks and every
// check of its own held.
int runStation(const StationRun& run);

} // namespace tarvo::fleet
