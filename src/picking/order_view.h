#pragma once

#include "core/main_fields.h"
#include "picking/line_model.h"
#include "store/database.h"

#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>

namespace tarvo::picking {

// The Order_Header row of the order in hand, as the screen shows it.
struct OrderHeader {
    QVariant orderDate;
    QVariant cNumber, cName, cAddress, cCity, cState, cZip, cTruck, cStop;
    QVariant routeName, taxState, taxCounty, taxCity;
    QVariant orderLocation, fileCount, fileCountTotal, pickArea, bundles;

    static OrderHeader fromRecord(const QSqlRecord& record);
};

// The header row of the order; nothing when there is none, with the failure.
std::optional<OrderHeader> readOrderHeader(store::Database& db, qint32 orderNumber,
                                           Failure* failure);

// The texts of orderLabel(0) to orderLabel(8); ordered holds the sums of the
// ordered quantities.
std::array<QString, 9> orderLabels(qint32 orderNumber, const OrderHeader& header,
                                   const PieceTotals& ordered);
// "TAX JURISDICTION " and the state, then the county and the city when set.
QString taxJurisdictionLine(const OrderHeader& header);
QString orderWindowTitle(const OrderHeader& header);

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

// Sums the ordered (mySelect 0) or shipped (any other) quantity of every line
// of the order by sales category. A Null quantity counts as 0; a line whose
// category lies outside 0 to 12 has no slot and is left out.
std::optional<PieceTotals> getTotalPieces(store::Database& db, qint32 orderNumber, int mySelect,
                                          Failure* failure = nullptr);

} // namespace tarvo::picking
