#pragma once

#include "core/result.h"

#include <QString>

namespace tarvo {

// One running station per program folder. Two processes on one folder
// would share one store and one claim note, and each would take the
// other's order for its own. The lock is a record lock on "tarvo.lock" in
// the program folder (on the station's own disk), held until the process
// ends: a process that is killed lets go of it with its last breath, so a
// stop never leaves the folder locked.
//
// Succeeds when this process holds the folder (again); the failure when
// another process does or the lock file cannot be opened.
Result<void> holdProgramFolder(const QString& appPath);

} // namespace tarvo
