#pragma once

#include "core/result.h"
#include "picking/scan_rules.h"
#include "store/database.h"
#include "store/order_lines.h"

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

// The item a scanned entry stands for.
struct ScanItem {
    qint64 itemNumber = 0;
    qint64 codeType = 0; // the code's Type, or code_type::itemNumber
};

// The entry as a code of the order, then (entries of at most six characters
// only) as an item number that has a code in the order. A run of digits is
// compared as a 64-bit integer, so leading zeros do not matter and long codes
// compare exactly; one too long for 64 bits matches nothing.
Result<std::optional<ScanItem>> findScanItem(store::Database& db, qint32 orderNumber,
                                             const QString& entry);

// An order line as a scan or a manual confirm reads it.
using store::ScanTargetLine;

// The line a scan of this item confirms: the first of the item's lines in
// the order they were loaded, whatever the list shows.
Result<std::optional<ScanTargetLine>> findScanLine(store::Database& db, qint32 orderNumber,
                                                   qint64 itemNumber);

} // namespace tarvo::picking
