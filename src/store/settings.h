#pragma once

#include "core/result.h"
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

// The settings a station runs with, as the Options rows hold them.
struct Settings {
    QString hostPath;             // 13
    QString workSection = "ALL";  // 14
    qint32 userNumber = 0;        // 15
    qint16 quantityEntryMode = 0; // 16
    qint32 scanEachLimit = 1;     // 17
    qint16 exitSignOffMode = 0;   // 18
    qint16 defaultLineSort = 0;   // 19

    // The values a station has before its rows are read: the host folder is
    // the program folder, and the line sort stays as it was.
    static Settings defaultsFor(const QString& appPath, qint16 defaultLineSort);
};

// The settings as read: each from its row, or its default when its row is
// missing. A row whose value does not convert stops the reading with its
// failure; the rows read before it stay applied.
struct SettingsRead {
    Settings settings;
    Result<void> status;
};
SettingsRead readSettings(Database& db, Settings defaults);

// Stores one setting: edits its first row, or adds a row when there is none.
Result<void> saveSetting(const QString& dbPath, int optionId, const QString& value);
Result<void> saveSetting(Database& db, int optionId, const QString& value);

// The value of the setting's last row, the one the station reads; none
// without a row.
Result<std::optional<QString>> storedSetting(Database& db, int optionId);

// The Settings panel's values: the host path as stored (trimmed, with a
// trailing separator) and the section.
Result<void> saveHostSettings(Database& db, const QString& hostPath, const QString& section);

// The sections a station can be set to: "ALL", then each pick area once, in
// ascending order.
Result<QStringList> sectionChoices(Database& db);

} // namespace tarvo::store
