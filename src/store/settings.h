#pragma once

#include "dialogs.h"

#include <QString>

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

} // namespace tarvo::store
