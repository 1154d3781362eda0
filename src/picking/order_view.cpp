/*
 * Turns an order header, piece totals, line progress and order lines into the texts the main
 * screen shows. Everything here is a pure function of its arguments, so a caller must call again
 * after the data changes. Values go through small helpers that turn Null into empty text, so a
 * missing field leaves its caption or separator standing instead of failing.
 */
#include "picking/order_view.h"

#include "core/decimal.h"
#include "core/text.h"
#include "picking/scan_rules.h"

#include <QDate>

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

// An empty string counts as unset just like Null, but a string of blanks counts as set.
bool isSet(const QVariant& value) {
    return !text(value).isEmpty();
}

QString shownDate(const QVariant& value) {
    // Only the first ten characters are parsed, so a time after the date is ignored:
    // "2024-03-05T08:30:00" gives "03/05/2024". Text that is no ISO date is shown unchanged, and
    // Null stays empty.
    const QDate date = QDate::fromString(text(value).left(10), Qt::ISODate);
    return date.isValid() ? date.toString(QStringLiteral("MM/dd/yyyy")) : text(value);
}

} // namespace

std::array<QString, 9> orderLabels(qint32 orderNumber, const OrderHeader& h,
                                   const PieceTotals& ordered) {
    // The position in this list is the label's number, so reordering entries moves texts between
    // labels.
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

QString progressText(const store::LineProgress& progress) {
    // One line in all gives "1 of 1 line"; a total of 0 takes the plural, "0 of 0 lines".
    return QStringLiteral("%1 of %2 %3")
        .arg(progress.confirmed)
        .arg(progress.total)
        .arg(progress.total == 1 ? QStringLiteral("line") : QStringLiteral("lines"));
}

bool isUnitLine(const QVariant& deliveryCode) {
    // The scan rules use the same isUnitCode, so panel and scan agree on what a unit line is. The
    // match is case-sensitive: " U " passes, "u" does not.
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
    // A confirmed line shows its count even at zero, as "Confirmed: 0". The caption follows the
    // same confirmed-or-open split as manualAction.
    if (line.isConfirmed()) {
        d.manualConfirmCaption = QStringLiteral("Reset");
        d.texts[5] = QStringLiteral("Confirmed: ") + quantity(line.quantityShipped);
        d.shippedVisible = true;
    } else {
        d.manualConfirmCaption = QStringLiteral("Override");
        // An open line shows a count only once something is counted; otherwise texts[5] stays
        // empty and hidden.
        d.shippedVisible = shipped != Decimal();
        if (d.shippedVisible)
            d.texts[5] = QStringLiteral("Shipped Qty: ") + quantity(line.quantityShipped);
    }
    return d;
}

} // namespace tarvo::picking
