#include "scan_store.h"

#include "numbers.h"

#include <QRegularExpression>
#include <QSqlRecord>
#include <QStringList>

#include <cmath>

namespace tarvo::picking {

namespace {

const QString lineColumns = QStringLiteral(
    "SELECT Line_Number, Confirmed, Item_Number, Description, Delivery_Code, Quantity_Ordered, "
    "Quantity_Shipped, CaseCount FROM Order_Detail WHERE Order_Number = ? ");

// The number an entry is compared with. A run of digits stays an exact
// 64-bit integer; any other numeric notation is compared as a double.
std::optional<QVariant> entryNumber(const QString& entry) {
    const QString text = entry.trimmed();
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
    bool ok = false;
    if (whole.match(text).hasMatch()) {
        const qlonglong value = text.toLongLong(&ok);
        return ok ? std::optional<QVariant>(value) : std::nullopt;
    }
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<QVariant>(value) : std::nullopt;
}

// The first line of the order, in the order the lines were loaded, whose
// column holds the value: params are the order number and the value.
Lookup<ScanTargetLine> firstLine(store::Database& db, const QString& column,
                            const QVariantList& params) {
    Failure failure;
    const auto rows = db.select(lineColumns + QStringLiteral("AND ") + column +
                                    QStringLiteral(" = ? ORDER BY rowid LIMIT 1"),
                                params, &failure);
    if (!rows)
        return {std::nullopt, failure};
    if (rows->empty())
        return {};
    const QSqlRecord& row = rows->front();
    // Lines are written back by their number; a line without one cannot be.
    if (row.isNull(QStringLiteral("Line_Number")))
        return {std::nullopt, Failure{94, QStringLiteral("Invalid use of Null")}};
    ScanTargetLine line;
    line.lineNumber = row.value(QStringLiteral("Line_Number")).toLongLong();
    line.confirmed = row.value(QStringLiteral("Confirmed")).toLongLong() != 0;
    ScanLine& v = line.values;
    v.itemNumber = row.value(QStringLiteral("Item_Number")).toLongLong();
    v.description = row.value(QStringLiteral("Description")).toString();
    v.deliveryCode = row.value(QStringLiteral("Delivery_Code")).toString();
    v.ordered = Decimal::fromVariant(row.value(QStringLiteral("Quantity_Ordered")));
    v.shipped = Decimal::fromVariant(row.value(QStringLiteral("Quantity_Shipped")));
    v.caseCount = Decimal::fromVariant(row.value(QStringLiteral("CaseCount")));
    return {line, std::nullopt};
}

} // namespace

EntryCheck checkEntry(const QString& text) {
    if (text.trimmed().isEmpty())
        return EntryCheck::Empty;
    return isNumeric(text) ? EntryCheck::Ready : EntryCheck::NotNumeric;
}

Lookup<ScanItem> findScanItem(store::Database& db, qint32 orderNumber, const QString& entry) {
    const std::optional<QVariant> number = entryNumber(entry);
    if (!number)
        return {};
    Failure failure;
    auto codes = db.select(QStringLiteral("SELECT Item_Number, Type FROM UPC WHERE Order_Number = "
                                          "? AND UPC_Number = ? ORDER BY rowid LIMIT 1"),
                           {orderNumber, *number}, &failure);
    if (!codes)
        return {std::nullopt, failure};
    ScanItem item;
    if (!codes->empty()) {
        item = {codes->front().value(0).toLongLong(), codes->front().value(1).toLongLong()};
    } else if (entry.size() <= 6) {
        auto items = db.select(QStringLiteral("SELECT Item_Number FROM UPC WHERE Order_Number = ? "
                                              "AND Item_Number = ? LIMIT 1"),
                               {orderNumber, *number}, &failure);
        if (!items)
            return {std::nullopt, failure};
        if (!items->empty())
            item = {items->front().value(0).toLongLong(), code_type::itemNumber};
    }
    if (item.itemNumber == 0)
        return {};
    return {item, std::nullopt};
}

Lookup<ScanTargetLine> findScanLine(store::Database& db, qint32 orderNumber, qint64 itemNumber) {
    return firstLine(db, QStringLiteral("Item_Number"), {orderNumber, itemNumber});
}

Lookup<ScanTargetLine> readLine(store::Database& db, qint32 orderNumber, qint64 lineNumber) {
    return firstLine(db, QStringLiteral("Line_Number"), {orderNumber, lineNumber});
}

bool writeLine(store::Database& db, qint32 orderNumber, qint64 lineNumber, const LineWrite& write,
               Failure* failure) {
    QStringList columns;
    QVariantList params;
    if (write.shipped) {
        columns << QStringLiteral("Quantity_Shipped = ?");
        params << write.shipped->toDouble();
    }
    if (write.exceptionCode) {
        columns << QStringLiteral("Exception_Code = ?");
        params << *write.exceptionCode;
    }
    if (write.confirmed) {
        columns << QStringLiteral("Confirmed = ?");
        params << (*write.confirmed ? 1 : 0);
    }
    if (columns.isEmpty())
        return true;
    params << orderNumber << lineNumber;
    // A single statement commits on its own: the line is on disk before the
    // screen shows it changed.
    return db.exec(QStringLiteral("UPDATE Order_Detail SET ") + columns.join(QStringLiteral(", ")) +
                       QStringLiteral(" WHERE Order_Number = ? AND Line_Number = ?"),
                   params, failure);
}

} // namespace tarvo::picking
