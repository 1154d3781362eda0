#pragma once

#include "core/dialogs.h"

#include <QString>

namespace tarvo::store {

// Creates the database file that is delivered with a station: the five base
// tables and one Sales_categories row for each category 1 to 12. The station
// itself never creates the file.
bool createDeliveredDatabase(const QString& path, Failure* failure = nullptr);

// Start-up upkeep that brings an older file up to the current layout. Each
// opens the file on its own connection, reports its own failures and returns.
void areaTableCheck(const QString& dbPath, Dialogs& dialogs);
void optionTableCheck(const QString& dbPath, Dialogs& dialogs);
void patchCheck(const QString& dbPath);

} // namespace tarvo::store
