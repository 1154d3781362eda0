#pragma once

#include "core/category_totals.h"
#include "store/line_reader.h"
#include "store/order_lines.h"

#include <QDate>
#include <QString>

#include <optional>

namespace tarvo {

// Fields of the main screen that several operations share.
struct MainFields {
    QDate currentOrderDate; // CURRENT_ORDER_DATE
    bool formReady = false;
    bool skipScanFocusOnce = false;
    CategoryNames categoryNames;
    QString lineSortOrder;
    store::LineFilter lineFilter; // the categories and the section the list shows
    qint32 shownItemNumber = 0;   // item of the line in the detail panel; 0 = none
    PieceTotals pieces;
    // The order's confirmed lines of all its lines: counted when an order
    // is shown, then kept by each line written, so that a scan need not
    // count the whole order again.
    struct KnownProgress {
        qint32 orderNumber = 0;
        store::LineProgress lines;
    };
    std::optional<KnownProgress> progress;
    // A line of the order was written: it counts as confirmed or not now.
    void lineWritten(qint32 orderNumber, bool wasConfirmed, const store::LineWrite& write) {
        if (progress && progress->orderNumber == orderNumber && write.confirmed)
            progress->lines.confirmed += int(*write.confirmed) - int(wasConfirmed);
    }
};

} // namespace tarvo
