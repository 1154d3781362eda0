#pragma once

#include <QString>

#include <optional>

namespace tarvo::bench {

// How long the main screen's event loop stood still while it claimed an
// order from a host whose every file call answered late.
struct HostStall {
    // The longest time between two turns of the event loop, from "Get Order"
    // to the order on the screen and the turns that follow it.
    double longestMs = 0;
    double claimMs = 0; // "ACCEPT" to the order on the screen
    int hostCalls = 0;  // file calls on the host from "Get Order" on
};

// Lists the queue and claims one order of `lines` lines with the real main
// screen offscreen, every host call answering `lateMs` late. The folders are
// made under `folder`.
std::optional<HostStall> measureHostStall(const QString& folder, int lines, int lateMs,
                                          QString* error);

} // namespace tarvo::bench
