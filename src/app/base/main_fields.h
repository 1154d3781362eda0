#pragma once

#include <QDate>
#include <QString>

#include <array>
#include <optional>

namespace tarvo {

// Name of each sales category, slots 0 to 12.
using CategoryNames = std::array<QString, 13>;

// Fields of the main screen that several operations share.
struct MainFields {
    QDate currentOrderDate; // CURRENT_ORDER_DATE
    bool formReady = false;
    bool skipScanFocusOnce = false;
    bool hostAvailable = false;
    CategoryNames categoryNames;
    QString lineSortOrder;
    QString categoryFilterClause;
    std::optional<QString> sectionFilterClause; // Section equals this text
};

} // namespace tarvo
