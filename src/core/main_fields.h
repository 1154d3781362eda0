#pragma once

#include "core/decimal.h"

#include <QDate>
#include <QString>

#include <array>
#include <optional>

namespace tarvo {

// Name of each sales category, slots 0 to 12.
using CategoryNames = std::array<QString, 13>;

// Per sales category 0 to 12, the sum of the ordered or the shipped quantity
// of the order's lines; otherPieces sums categories 2 to 12.
struct PieceTotals {
    std::array<Decimal, 13> categoryPieces{};
    Decimal otherPieces;
};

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
