#pragma once

#include "core/category_totals.h"
#include "store/line_reader.h"

#include <QDate>
#include <QString>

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
};

} // namespace tarvo
