#pragma once

#include "host/finalize.h"
#include "station/station.h"

namespace tarvo {

// Completes the order held in the store: asks for a last confirmation, writes
// the return file, copies it to the host's return folder, deletes the
// claimed files on the host and in the program folder, and empties the store.
// Each step runs only when the one before it succeeded; a stop leaves the
// order in the store so that it can be finalized again.
void finalizeOrder(Station& station);

// The order held in the store as its finalize on the host takes it: the
// folders, the order and the finalizing user's bundles and location.
host::FinalizeOrder finalizing(const StationState& state);

// "Return Order" of the order held in the store: its claimed pair back into
// the host queue, each outcome said. False when the order must stay at the
// station (the host cannot be reached or the pair could not be put back).
bool returnHeldOrder(Station& station);

} // namespace tarvo
