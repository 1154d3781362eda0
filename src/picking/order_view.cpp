#include "picking/order_view.h"

#include "core/decimal.h"
#include "core/dialogs.h"
#include "core/text.h"
#include "picking/scan_rules.h"
#include "store/statement.h"

#include <QDate>

#include <cmath>

namespace tarvo::picking {

namespace {

// A value joined into a text: Null gives nothing.
QString text(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

// A quantity as plain digits; Null gives nothing.
QString quantity(const QVariant& value) {
    return value.isNull() ? QString() : Decimal::fromVariant(value).toString();
}

bool isSet(const QVariant& value) {
    return !text(value).isEmpty();
}

QString shownDate(const QVariant& value) {
    const QDate date = QDate::fromString(text(value).left(10), Qt::ISODate);
    return date.isValid() ? date.toString(QStringLiteral("MM/dd/yyyy")) : text(value);
}

} // namespace

OrderHeader OrderHeader::fromRecord(const QSqlRecord& r) {
    auto v = [&r](const char* name) { return r.value(QLatin1String(name)); };
    return {v("Order_Date"), v("C_Number"),       v("C_Name"),     v("C_Address"),
            v("C_City"),     v("C_State"),        v("C_Zip"),      v("C_Truck"),
            v("C_Stop"),     v("C_RouteName"),    v("C_TaxState"), v("C_TaxCounty"),
            v("C_TaxCity"),  v("Order_Location"), v("FileCount"),  v("FileCountTotal"),
            v("PickArea"),   v("Bundles01")};
}

std::optional<OrderHeader> readOrderHeader(store::Database& db, qint32 orderNumber,
                                           Failure* failure) {
    // The columns in the order of OrderHeader.
    store::Statement* header = store::Statement::kept(
        db,
        QStringLiteral("SELECT Order_Date, C_Number, C_Name, C_Address, C_City, C_State, C_Zip, "
                       "C_Truck, C_Stop, C_RouteName, C_TaxState, C_TaxCounty, C_TaxCity, "
                       "Order_Location, FileCount, FileCountTotal, PickArea, Bundles01 "
                       "FROM Order_Header WHERE Order_Number=? LIMIT 1"),
        failure);
    if (!header)
        return std::nullopt;
    header->bind(0, qint64(orderNumber));
    if (!header->next(failure)) {
        if (failure && !header->failed())
            *failure = {3021, QStringLiteral("No header row for order %1").arg(orderNumber)};
        header->reset();
        return std::nullopt;
    }
    auto v = [header](int column) { return header->value(column); };
    const OrderHeader read{v(0), v(1),  v(2),  v(3),  v(4),  v(5),  v(6),  v(7),  v(8),
                           v(9), v(10), v(11), v(12), v(13), v(14), v(15), v(16), v(17)};
    header->reset();
    return read;
}

std::array<QString, 9> orderLabels(qint32 orderNumber, const OrderHeader& h,
                                   const PieceTotals& ordered) {
    return {
        QStringLiteral("Order: %1  %2").arg(orderNumber).arg(shownDate(h.orderDate)),
        text(h.cName) + u' ' + text(h.cNumber),
        text(h.cAddress),
        text(h.cCity) + u' ' + text(h.cState) + u' ' + text(h.cZip),
        QStringLiteral("Cartons (Ord): ") + ordered.categoryPieces[1].toString() +
            QStringLiteral("  Other (Ord): ") + ordered.otherPieces.toString(),
        QStringLiteral("Route: ") + text(h.cTruck) + u' ' + text(h.routeName),
        QStringLiteral("Stop Number: ") + text(h.cStop),
        QStringLiteral("Tax Jurisdiction: ") + text(h.taxState),
        QStringLiteral("Pick Area: ") + text(h.pickArea) + QStringLiteral(" (") +
            text(h.fileCount) + QStringLiteral(" of ") + text(h.fileCountTotal) + u')',
    };
}

QString taxJurisdictionLine(const OrderHeader& h) {
    QString line = QStringLiteral("TAX JURISDICTION ") + text(h.taxState);
    if (isSet(h.taxCounty))
        line += QStringLiteral("| County:") + text(h.taxCounty);
    if (isSet(h.taxCity))
        line += QStringLiteral("| City:") + text(h.taxCity);
    return line;
}

QString orderWindowTitle(const OrderHeader& h) {
    return text(h.cNumber) + u' ' + text(h.cName);
}

bool isUnitLine(const QVariant& deliveryCode) {
    return isUnitCode(blankIfNull(deliveryCode).toString());
}

ItemDetail itemDetailFor(const OrderLine& line) {
    ItemDetail d;
    d.unitLine = isUnitLine(line.deliveryCode);
    // The labels show plain text, so an "&" needs no escaping.
    d.texts[0] = text(line.description);
    d.texts[1] = QStringLiteral("Pack: ") + text(line.pack) + QStringLiteral("   Size: ") +
                 text(line.size) + QStringLiteral("   Item: ") + text(line.itemNumber);
    d.texts[2] = QStringLiteral("ORDERED: ");
    d.texts[3] = quantity(line.quantityOrdered);
    d.texts[4] = d.unitLine ? text(line.deliveryCode) : QString();
    d.texts[6] = QStringLiteral("Sec: ") + text(line.section);
    d.texts[7] = QStringLiteral("Loc: ") + text(line.location);
    const Decimal shipped = Decimal::fromVariant(line.quantityShipped);
    if (line.isConfirmed()) {
        d.manualConfirmCaption = QStringLiteral("Reset");
        d.texts[5] = QStringLiteral("Confirmed: ") + quantity(line.quantityShipped);
        d.shippedVisible = true;
    } else {
        d.manualConfirmCaption = QStringLiteral("Override");
        d.shippedVisible = shipped != Decimal();
        if (d.shippedVisible)
            d.texts[5] = QStringLiteral("Shipped Qty: ") + quantity(line.quantityShipped);
    }
    return d;
}

std::optional<PieceTotals> getTotalPieces(store::Database& db, qint32 orderNumber, int mySelect,
                                          Failure* failure) {
    const QString column =
        mySelect == 0 ? QStringLiteral("Quantity_Ordered") : QStringLiteral("Quantity_Shipped");
    // The order tables hold one order: reading the table through is quicker
    // than going through an index and back to the table for every line.
    auto q = store::Statement::prepare(db,
                                       QStringLiteral("SELECT Sales_Category, %1 FROM Order_Detail "
                                                      "NOT INDEXED WHERE Order_Number=?")
                                           .arg(column),
                                       failure);
    if (!q)
        return std::nullopt;
    q->bind(0, qint64(orderNumber));
    PieceTotals totals;
    while (q->next(failure)) {
        // Whole numbers and reals, as the columns hold them, are read without
        // a QVariant; anything else as before.
        qlonglong slot = 0;
        bool ok = q->type(0) == store::Statement::Type::Integer;
        if (ok)
            slot = q->integer(0);
        else if (!q->isNull(0))
            slot = q->value(0).toLongLong(&ok);
        if (!ok || slot < 0 || slot > 12)
            continue;
        switch (q->type(1)) {
        case store::Statement::Type::Real:
            totals.categoryPieces[slot] +=
                Decimal::fromUnits(std::llround(q->real(1) * Decimal::Scale));
            break;
        case store::Statement::Type::Null:
            break;
        default:
            totals.categoryPieces[slot] += Decimal::fromVariant(q->value(1));
        }
    }
    if (q->failed())
        return std::nullopt;
    for (int slot = 2; slot <= 12; ++slot)
        totals.otherPieces += totals.categoryPieces[slot];
    return totals;
}

} // namespace tarvo::picking
