#pragma once

#include "station/dialogs.h"
#include "station/station_state.h"
#include "store/schema.h"
#include "store/session.h"

#include <QString>

namespace tarvo {

// The station's steps on its database file that tell the picker when
// something failed.

// The start-up upkeep of the file: a table that cannot be created is
// reported in a box titled "Error: <number>".
void upgradeDatabase(store::Database& db, Dialogs& dialogs);
// The same on a connection of its own to the file at dbPath, for the tools
// that prepare a station folder.
void upgradeDatabase(const QString& dbPath, Dialogs& dialogs);
void reportUpkeep(const store::Upkeep& upkeep, Dialogs& dialogs);

// Reads the settings rows into the state, each with its default when its row
// is missing, then sets lineSortOrder. A failure is reported in a message box
// titled "Retrieve Settings"; the rows read before it stay applied and
// lineSortOrder keeps its text.
bool retrieveSettings(StationState& state, store::Session& session, QString& lineSortOrder,
                      Dialogs& dialogs);

// The Settings panel's "Save": asks first, then stores the host path
// (trimmed, with a trailing separator) and the section, and tells the picker
// to restart. False when the picker cancelled or a write failed (reported in
// a box titled "Save Settings").
bool saveSettings(StationState& state, store::Session& session, Dialogs& dialogs,
                  const QString& pathText, const QString& section);

// Stores the signed-on user's number, silently; a failure is reported in a
// box titled "Save User".
bool saveUser(const StationState& state, store::Session& session, Dialogs& dialogs);

// The stored user number's user becomes the station's (nobody when the
// number is unknown).
void getUser(StationState& state, store::Session& session);

} // namespace tarvo
