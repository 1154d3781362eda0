#pragma once

#include "core/result.h"
#include "store/database.h"

#include <QString>

namespace tarvo::store {

// Creates the database file that is delivered with a station: the five base
// tables and one Sales_categories row for each category 1 to 12. The station
// itself never creates the file.
Result<void> createDeliveredDatabase(const QString& path);

// Start-up upkeep that brings an older file up to the current layout. The
// Areas and Options tables are created when missing; a failure is that of
// the creation. The patches pass over what fails: the import then fails on
// its first line, and a list without its indexes is only slower.
Result<void> areaTableCheck(Database& db);
// The columns of the Areas table as the check creates it: the area file's
// import holds its texts to their sizes.
const QList<ColumnDef>& areaColumns();
Result<void> optionTableCheck(Database& db);
void patchCheck(Database& db);
void patchCheck(const QString& dbPath);

// The same upkeep on the file at dbPath, on a connection of its own, for
// the tools that prepare a station folder: the failures of the two table
// checks (or of opening the file, for both).
struct Upkeep {
    Result<void> areas;
    Result<void> options;
};
Upkeep upkeep(const QString& dbPath);

// Whether the file holds a station's order tables.
bool isStationDatabase(Database& db);

} // namespace tarvo::store
