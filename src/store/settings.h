#pragma once

#include "core/dialogs.h"
#include "store/database.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tarvo::store {

enum OptionId {
    HostPathOption = 13,
    WorkSectionOption = 14,
    UserNumberOption = 15,
    QuantityEntryModeOption = 16,
    ScanEachLimitOption = 17,
    ExitSignOffModeOption = 18,
    DefaultLineSortOption = 19,
};

// The ORDER BY list of the order-line query for a default line sort.
QString lineSortFor(qint16 defaultLineSort);

// The folder text with a "/" appended unless it ends in one (either kind of
// separator counts), after trimming.
QString withTrailingSeparator(const QString& path);

// Reads the settings rows into the state, each with its default when its row
// is missing, then sets lineSortOrder. A failure is reported in a message box
// titled "Retrieve Settings"; the rows read before it stay applied and
// lineSortOrder keeps its text.
bool retrieveSettings(StationState& state, QString& lineSortOrder, Dialogs& dialogs);

// Stores one setting: edits its first row, or adds a row when there is none.
bool saveSetting(const QString& dbPath, int optionId, const QString& value,
                 Failure* failure = nullptr);
bool saveSetting(Database& db, int optionId, const QString& value, Failure* failure = nullptr);

// The Settings panel's "Save": asks first, then stores the host path
// (trimmed, with a trailing separator) and the section, and tells the picker
// to restart. False when the picker cancelled or a write failed (reported in
// a box titled "Save Settings").
bool saveSettings(StationState& state, Dialogs& dialogs, const QString& pathText,
                  const QString& section);

// Stores the signed-on user's number, silently; a failure is reported in a
// box titled "Save User".
bool saveUser(const StationState& state, Dialogs& dialogs);

// The sections a station can be set to: "ALL", then each pick area once, in
// ascending order.
std::optional<QStringList> sectionChoices(const QString& dbPath, Failure* failure = nullptr);

} // namespace tarvo::store
