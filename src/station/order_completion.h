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

// The steps, each reporting its own failure.
bool final_CopyToHost(Station& station, const QString& rtnFileName);
bool final_DeleteOnHost(Station& station, const QString& pendingFileName);
void final_DeleteLocalFiles(Station& station);

} // namespace tarvo
