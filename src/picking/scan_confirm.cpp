#include "picking/scan_confirm.h"

namespace tarvo::picking {

Result<ScanFind> findScanTarget(store::Database& db, qint32 orderNumber, const QString& entry,
                                LineView& view) {
    const auto item = findScanItem(db, orderNumber, entry);
    if (!item)
        return item.failure();
    if (!*item)
        return ScanFind{ScanRefusal::CodeNotFound, {}};
    const qint64 itemNumber = (*item)->itemNumber;
    const auto line = findScanLine(db, orderNumber, itemNumber);
    if (!line)
        return line.failure();
    if (!*line)
        return ScanFind{ScanRefusal::ItemNotInOrder, {}};
    if ((*line)->confirmed)
        return ScanFind{ScanRefusal::LineConfirmed, {}};
    // The list shows the item where it can; the line confirmed is still the
    // one found above.
    if (view.shownItemNumber() != itemNumber) {
        if (view.moveToItem(itemNumber))
            view.setCurrentSelection();
        view.showDetail();
    }
    return ScanFind{std::nullopt, {**line, (*item)->codeType}};
}

void showScannedLine(LineView& view, qint64 rowId, bool written, bool done) {
    if (written) {
        view.confirmReset();
        view.refreshOrderData();
    }
    view.clearScanEntry();
    // After a partial count or a declined prompt the list stands on the line
    // just scanned, when the filters show it.
    if (!done) {
        if (view.moveToRow(rowId))
            view.setCurrentSelection();
        else
            view.refreshOrderData();
    }
    view.showDetail();
}

ManualAction manualAction(const ScanTargetLine& line) {
    return line.confirmed ? ManualAction::Reset : ManualAction::Override;
}

// A reset line is open with nothing counted; an override confirms the count
// as it stands.
LineWrite manualWrite(const ScanTargetLine& line) {
    if (manualAction(line) == ManualAction::Reset)
        return {Decimal(0), false, exception_code::none};
    return {std::nullopt, true, exception_code::forced};
}

} // namespace tarvo::picking
