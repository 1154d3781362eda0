#pragma once

#include "core/result.h"
#include "store/database.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace tarvo::store {

// Reads of the station's tables that the start-up, the tools and the
// checks of a station folder make.

// One Sales_categories row: its number (none when Null) and its name.
struct SalesCategory {
    std::optional<qint64> number;
    QString description;
};
// Every row, by category number.
Result<std::vector<SalesCategory>> salesCategories(Database& db);

// How many order headers the store holds.
Result<qint64> storedOrderCount(Database& db);

// What the picking left on one line of the stored order, as stored.
struct StoredLineState {
    QVariant lineNumber, quantityShipped, confirmed, exceptionCode;
};
Result<std::vector<StoredLineState>> storedLineStates(Database& db);

// One line of an order with its codes, for a picker that scans it: the
// codes by their kind.
struct LineWithCodes {
    QVariant lineNumber, itemNumber, quantityOrdered, deliveryCode, caseCount;
    QMap<int, QString> codes;
};
// The order's lines in line order.
Result<std::vector<LineWithCodes>> linesWithCodes(Database& db, qint32 orderNumber);

} // namespace tarvo::store
