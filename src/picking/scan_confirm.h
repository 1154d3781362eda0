#pragma once

#include "core/result.h"
#include "picking/line_view.h"
#include "picking/scan_store.h"
#include "store/database.h"

#include <QString>

#include <optional>

namespace tarvo::picking {

// Why a scanned entry confirms nothing.
enum class ScanRefusal {
    CodeNotFound,   // neither a code nor an item number of the order
    ItemNotInOrder, // the item has a code but no line in the order
    LineConfirmed,  // the item's line is confirmed already
};

// The line a scanned entry confirms, and the Type of the code that found it.
struct ScanTarget {
    ScanTargetLine line;
    qint64 codeType = 0;
};

// What an entry that passed the check comes to: its line, or the refusal.
struct ScanFind {
    std::optional<ScanRefusal> refusal;
    ScanTarget target;
};

// Finds the item and the line a scanned entry confirms, and moves the list
// to the item where it shows it; the line confirmed is the one found, whatever
// the list shows. A refusal leaves the list as it stands.
Result<ScanFind> findScanTarget(store::Database& db, qint32 orderNumber, const QString& entry,
                                LineView& view);

// The list after a scan was decided and its line written (written: the scan
// changed the line): the entry box emptied and, after a partial count or a
// declined prompt, the list on the line just scanned when the filters show it.
void showScannedLine(LineView& view, qint64 rowId, bool written, bool done);

// What "Manual Confirm" does to a line: an open line is confirmed as it
// stands (Override), a confirmed one is made open again with nothing
// counted (Reset).
enum class ManualAction { Override, Reset };
ManualAction manualAction(const ScanTargetLine& line);
LineWrite manualWrite(const ScanTargetLine& line);

} // namespace tarvo::picking
