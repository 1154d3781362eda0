#pragma once

#include "host/reference_files.h"
#include "station/dialogs.h"
#include "station/station_state.h"
#include "store/session.h"

namespace tarvo {

// The host check that starts a host step: says so when the host data folder
// cannot be reached.
bool checkHostStatus(const QString& hostPath, Dialogs& dialogs);
void showHostUnavailable(const QString& hostPath, const Failure& failure, Dialogs& dialogs);

// The refresh of reference data from the host: categories and settings,
// users, areas, each logged. A line that cannot be stored stops its file
// with a message titled after the file's load.
void refreshFromHost(const StationState& state, store::Session& session, Dialogs& dialogs,
                     const host::Progress& progress = {});

// Empties the order tables and deletes the program folder's working files;
// each failure is reported and the station goes on.
void clearOrder(const StationState& state, store::Session& session, Dialogs& dialogs);
void deleteLocalFiles(const QString& appPath, Dialogs& dialogs);

} // namespace tarvo
