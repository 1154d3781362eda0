#pragma once

#include "core/category_totals.h"
#include "picking/line_model.h"
#include "store/order_lines.h"

#include <QString>
#include <QVariant>

#include <array>
#include <optional>

namespace tarvo::picking {

// The Order_Header row of the order in hand, as the screen shows it.
using store::OrderHeader;

// The texts of orderLabel(0) to orderLabel(8); ordered holds the sums of the
// ordered quantities.
std::array<QString, 9> orderLabels(qint32 orderNumber, const OrderHeader& header,
                                   const PieceTotals& ordered);
// "TAX JURISDICTION " and the state, then the county and the city when set.
QString taxJurisdictionLine(const OrderHeader& header);
QString orderWindowTitle(const OrderHeader& header);
// "12 of 40 lines": the order's confirmed lines, of all its lines.
QString progressText(const store::LineProgress& progress);

// A line ordered in units: its delivery code, Null or empty read as a blank,
// trimmed, is "U".
bool isUnitLine(const QVariant& deliveryCode);

// What the detail panel shows for a line.
struct ItemDetail {
    std::array<QString, 8> texts; // itemDetail(0) to itemDetail(7)
    bool shippedVisible = false;  // itemDetail(5)
    bool unitLine = false;        // light red quantity box, else yellow
    QString manualConfirmCaption; // "Reset" or "Override"
};

ItemDetail itemDetailFor(const OrderLine& line);

} // namespace tarvo::picking
