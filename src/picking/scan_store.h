#pragma once

#include "core/failure.h"
#include "picking/scan_rules.h"
#include "store/database.h"

#include <QString>

#include <optional>

namespace tarvo::picking {

// What "GO" makes of the entry box before anything is looked up.
enum class EntryCheck {
    Empty,      // nothing but blanks
    NotNumeric, // letters, punctuation or separators
    Ready,
};
EntryCheck checkEntry(const QString& text);

// A lookup's outcome: the row, nothing, or the database's failure.
template <typename T> struct Lookup {
    std::optional<T> found;
    std::optional<Failure> failure;
};

// The item a scanned entry stands for.
struct ScanItem {
    qint64 itemNumber = 0;
    qint64 codeType = 0; // the code's Type, or code_type::itemNumber
};

// The entry as a code of the order, then (entries of at most six characters
// only) as an item number that has a code in the order. A run of digits is
// compared as a 64-bit integer, so leading zeros do not matter and long codes
// compare exactly; one too long for 64 bits matches nothing.
Lookup<ScanItem> findScanItem(store::Database& db, qint32 orderNumber, const QString& entry);

// An order line as a scan or a manual confirm reads it.
struct ScanTargetLine {
    qint64 rowId = 0; // line numbers may repeat: the row is written by its rowid
    qint64 lineNumber = 0;
    bool confirmed = false;
    ScanLine values;
};

// The line a scan of this item confirms: the first of the item's lines in
// the order they were loaded, whatever the list shows.
Lookup<ScanTargetLine> findScanLine(store::Database& db, qint32 orderNumber, qint64 itemNumber);
// The line of the order with this rowid.
Lookup<ScanTargetLine> readLine(store::Database& db, qint32 orderNumber, qint64 rowId);

// Writes the named columns of the line with this rowid in one committed
// statement.
bool writeLine(store::Database& db, qint32 orderNumber, qint64 rowId, const LineWrite& write,
               Failure* failure = nullptr);

} // namespace tarvo::picking
