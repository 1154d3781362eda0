/*
 * Turns the text of the entry box into an order line: checkEntry sorts the text, findScanItem
 * finds the item behind it and findScanLine fetches that item's line. A database failure comes
 * back as a failed Result, while an entry that matches nothing is a successful Result without a
 * value, so a caller has to test both.
 */
#include "picking/scan_store.h"

#include "core/numbers.h"

#include <QRegularExpression>

#include <cmath>

namespace tarvo::picking {

namespace {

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

} // namespace

EntryCheck checkEntry(const QString& text) {
    if (text.trimmed().isEmpty())
        return EntryCheck::Empty;
    return isNumeric(text) ? EntryCheck::Ready : EntryCheck::NotNumeric;
}

Result<std::optional<ScanItem>> findScanItem(store::Database& db, qint32 orderNumber,
                                             const QString& entry) {
    const std::optional<QVariant> number = entryNumber(entry);
    if (!number)
        return std::optional<ScanItem>();
    std::optional<ScanItem> item;
    const auto code = store::findItemByCode(db, orderNumber, *number);
    if (!code)
        return code.failure();
    if (*code) {
        item = ScanItem{(*code)->itemNumber, (*code)->type};
    } else if (entry.size() <= 6) {
        const auto coded = store::findCodedItem(db, orderNumber, *number);
        if (!coded)
            return coded.failure();
        if (*coded)
            item = ScanItem{**coded, code_type::itemNumber};
    }
    // Item number 0 counts as no match, and a code that led to it is not tried again as an item
    // number.
    if (item && item->itemNumber == 0)
        return std::optional<ScanItem>();
    return item;
}

Result<std::optional<ScanTargetLine>> findScanLine(store::Database& db, qint32 orderNumber,
                                                   qint64 itemNumber) {
    return store::firstLineOfItem(db, orderNumber, itemNumber);
}

} // namespace tarvo::picking
