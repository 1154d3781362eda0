#pragma once

#include "station/station.h"

namespace tarvo {

// Completes the order held in the store: asks for a last confirmation, writes
// the return file, copies it to the host's return folder, deletes the
// claimed files on the host and in the program folder, and empties the store.
// Each step runs only when the one before it succeeded; a stop leaves the
// order in the store so that it can be finalized again.
void finalizeOrder(Station& station);

// The finalize stamp on the header row, then the return file built from the
// store and written in the program folder. The failure is left to the caller.
bool writeReturnFile(Station& station, const QString& pendingFileName, const QString& rtnFileName,
                     Failure& failure);

// "Return Order" of the order held in the store: its claimed pair back into
// the host queue, each outcome said. False when the order must stay at the
// station (the host cannot be reached or the pair could not be put back).
bool returnHeldOrder(Station& station);

} // namespace tarvo
