#pragma once

#include "core/category_totals.h"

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
    QString categoryFilterClause;
    std::optional<QString> sectionFilterClause; // Section equals this text
    qint32 shownItemNumber = 0;                 // item of the line in the detail panel; 0 = none
    PieceTotals pieces;
};

} // namespace tarvo
