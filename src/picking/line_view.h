#pragma once

#include <QtGlobal>

#include <optional>

namespace tarvo::picking {

// What a scan and the manual confirm ask of the order line list, its detail
// panel and the scan entry box on the main screen.
class LineView {
public:
    virtual ~LineView() = default;

    // Re-reads the order and its lines and redraws the screen; the list's
    // current line is then its first row, the selection empty and the entry
    // box emptied.
    virtual void refreshOrderData() = 0;
    // Makes the whole detail panel visible again and redraws it.
    virtual void confirmReset() = 0;
    // Fills the detail panel from the list's current line.
    virtual void showDetail() = 0;
    // Item_Number of the line the detail panel shows; 0 when none.
    virtual qint64 shownItemNumber() const = 0;

    // Moves the list to its first row, in the list's order, of this item, or
    // to the row of this line (its rowid: line numbers may repeat); false,
    // and the list unmoved, when it shows none.
    virtual bool moveToItem(qint64 itemNumber) = 0;
    virtual bool moveToRow(qint64 rowId) = 0;
    // Marks the current line selected, dropping the oldest selected mark.
    virtual void setCurrentSelection() = 0;
    // The rowid of the list's current line while the selection is not empty;
    // nothing when no line is selected.
    virtual std::optional<qint64> selectedRowId() const = 0;

    virtual void clearScanEntry() = 0;
    // Focus to the entry box, unless the next focus request is to be skipped.
    virtual void setScanFocus() = 0;
};

} // namespace tarvo::picking
