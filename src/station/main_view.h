#pragma once

#include "picking/order_view.h"

#include <QString>

#include <array>

namespace tarvo {

// What a scan came to, as the scan panel shows it for a moment: the line
// counted or confirmed, or the entry refused (not a code of the order, a
// line done already, a failure).
enum class ScanOutcome { Counted, Refused };

// What the start-up sequence and the operations of the station ask of the
// main screen. The widget screen implements it; tests put a recording one in
// its place.
class MainView {
public:
    virtual ~MainView() = default;

    // Scales the screen to the display; the first call sets the reference.
    virtual void scaleToDisplay() = 0;
    virtual void setTitle(const QString& title) = 0;
    // The item panel and the order information panel.
    virtual void hideDetailPanels() = 0;
    // The "Sec" sort button shown in bold, the others normal.
    virtual void markSectionSortActive() = 0;

    // The named states of the main screen.
    virtual void disableAll() = 0;
    virtual void disableDetails() = 0;
    virtual void enableDetails() = 0;

    virtual void setGetOrderEnabled(bool enabled) = 0;
    virtual void setFinalizeEnabled(bool enabled) = 0;
    virtual void setScanPanelVisible(bool visible) = 0;
    virtual void setInfoEnabled(bool enabled) = 0;

    // Puts the focus into the scan box when the screen is ready for a scan.
    virtual void setScanFocus() = 0;
    // The sort button shown in bold: 0 "Sec", 1 "Desc", 2 "Cat", 3 "Line".
    virtual void markSortActive(int button) = 0;
    // orderLabel(0) to orderLabel(8) and the tax jurisdiction line.
    virtual void showOrderInfo(const std::array<QString, 9>& labels, const QString& taxLine) = 0;
    virtual void clearScanEntry() = 0;
    // The detail panel filled from a line and shown, or hidden.
    virtual void showItemDetail(const picking::ItemDetail& detail) = 0;
    virtual void hideItemDetail() = 0;
    // Every label and shape of the detail panel visible again, the list enabled.
    virtual void restoreItemDetail() = 0;

    // What a picker reads at a glance; a view without them shows nothing.
    // How far the order is ("12 of 40 lines"); the empty text without an order.
    virtual void showProgress(const QString& text) { (void)text; }
    // Why the list shows fewer lines than the order has ("Section: A"); the
    // empty text when it shows what it shows at start-up.
    virtual void showLineFilter(const QString& text) { (void)text; }
    // The outcome of a scan, shown for a moment.
    virtual void showScanOutcome(ScanOutcome outcome) { (void)outcome; }
};

} // namespace tarvo
