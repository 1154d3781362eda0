/*
 * Read-only queries that turn station tables into plain structs. A failed main query goes back to
 * the caller as its failure; otherwise the rows are copied out in the order they were read. Where
 * columns are read by position, the SELECT list and the value() indexes must change together.
 */
#include "store/station_data.h"

namespace tarvo::store {

Result<std::vector<SalesCategory>> salesCategories(Database& db) {
    const auto rows =
        db.select(QStringLiteral("SELECT * From Sales_categories Order By Sales_category"));
    if (!rows)
        return rows.failure();
    std::vector<SalesCategory> categories;
    for (const auto& row : *rows) {
        const QVariant number = row.value(QStringLiteral("Sales_category"));
        // A Null number stays apart from category 0, which toLongLong() alone would merge.
        categories.push_back(
            {number.isNull() ? std::nullopt : std::optional<qint64>(number.toLongLong()),
             row.value(QStringLiteral("Category_Desc")).toString()});
    }
    return categories;
}

Result<qint64> storedOrderCount(Database& db) {
    const auto rows = db.select(QStringLiteral("SELECT count(*) FROM Order_Header"));
    if (!rows)
        return rows.failure();
    // count(*) gives one row even for an empty table, so the 0 only covers an empty result.
    return rows->empty() ? 0 : rows->front().value(0).toLongLong();
}

Result<std::vector<StoredLineState>> storedLineStates(Database& db) {
    const auto rows = db.select(QStringLiteral("SELECT Line_Number, Quantity_Shipped, Confirmed, "
                                               "Exception_Code FROM Order_Detail"));
    if (!rows)
        return rows.failure();
    std::vector<StoredLineState> states;
    for (const auto& row : *rows)
        states.push_back({row.value(0), row.value(1), row.value(2), row.value(3)});
    return states;
}

Result<std::vector<LineWithCodes>> linesWithCodes(Database& db, qint32 orderNumber) {
    const auto rows = db.select(QStringLiteral("SELECT Line_Number, Item_Number, Quantity_Ordered, "
                                               "Delivery_Code, CaseCount FROM Order_Detail "
                                               "WHERE Order_Number=? ORDER BY Line_Number"),
                                {orderNumber});
    if (!rows)
        return rows.failure();
    std::vector<LineWithCodes> lines;
    for (const auto& row : *rows) {
        // Positions follow the SELECT list; codes starts empty and is filled below.
        LineWithCodes line{row.value(0), row.value(1), row.value(2),
                           row.value(3), row.value(4), {}};
        // Runs once for each line of the order. When two rows share a Type, the one read last
        // replaces the other: codes of types 1, 2 and 1 leave two entries.
        const auto codes = db.select(
            QStringLiteral(
                "SELECT UPC_Number, Type FROM UPC WHERE Order_Number=? AND Item_Number=?"),
            {orderNumber, line.itemNumber});
        // A line whose codes cannot be read is scanned without them.
        for (const auto& code : codes.valueOr(std::vector<Record>()))
            line.codes[code.value(1).toInt()] = code.value(0).toString();
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace tarvo::store
