#include "picking/scan_rules.h"
#include "core/text.h"

#include <QRegularExpression>
#include <QStringList>

namespace tarvo::picking {

bool isUnitCode(const QString& deliveryCode) {
    return trimBlanks(deliveryCode) == u"U";
}

namespace {

const Decimal one(1);

// Shows the two-choice prompt with "Continue Processing" preselected, so that
// an Enter without a choice leaves the line as it is. True when the picker
// chose "Confirm Exception".
bool confirmsException(Dialogs& dialogs, AlertCue& alert, const QStringList& status) {
    ChoiceRequest request;
    request.title = QStringLiteral("Tarvo Exception");
    request.text = status.join(CRLF);
    request.entries = {QStringLiteral("Confirm Exception"), QStringLiteral("Continue Processing")};
    request.preselect = 1;
    alert.play();
    return dialogs.choose(request) == 0;
}

// One unit a scan, or the keypad where the settings let this user key a
// quantity. Nothing when the picker cancelled the keypad.
std::optional<Decimal> countedQuantity(const ScanLine& line, const ScanSettings& settings,
                                       Dialogs& dialogs, ScanDecision& decision) {
    if (line.ordered == one || line.ordered <= Decimal(settings.scanEachLimit))
        return one;
    const qint16 mode = settings.quantityEntryMode;
    if (mode != 0 && !(mode == 1 && settings.userIsAdmin))
        return one;
    decision.skipScanFocusOnce = true;
    const QString answer = dialogs.keypad();
    if (answer == u"ESC")
        return std::nullopt;
    if (answer.isEmpty())
        return line.shipped + one;
    if (auto q = Decimal::parse(answer))
        return q;
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    decision.failure = digits.match(answer).hasMatch()
                           ? Failure{6, QStringLiteral("Overflow")}
                           : Failure{13, QStringLiteral("Type mismatch")};
    return std::nullopt;
}

// The quantity the scan stands for, or nothing when the scan goes no further.
std::optional<Decimal> scanQuantity(const ScanLine& line, qint64 codeType,
                                    const ScanSettings& settings, Dialogs& dialogs, AlertCue& alert,
                                    ScanDecision& decision) {
    const bool unitLine = line.isUnitLine();
    if (codeType == code_type::caseCode)
        return line.caseCount;
    if (codeType == code_type::pack && !unitLine) {
        decision.skipScanFocusOnce = true;
        if (!confirmsException(dialogs, alert,
                               {QStringLiteral("** PACK UPC **"),
                                QStringLiteral("Qty Ordered: ") + line.ordered.toString(),
                                QStringLiteral("IS NOT"), QStringLiteral("Ordered In Units (U)")}))
            return std::nullopt;
        return line.shipped;
    }
    if (!unitLine || codeType == code_type::pack)
        return countedQuantity(line, settings, dialogs, decision);
    // A unit line wants its pack code scanned, not the item number or a
    // plain code.
    decision.skipScanFocusOnce = true;
    if (!confirmsException(dialogs, alert,
                           {QStringLiteral("* Units Ordered (U)*"),
                            QStringLiteral("Qty Ordered: ") + line.ordered.toString() + u' ' +
                                trimBlanks(line.deliveryCode),
                            QString(), QStringLiteral("PACK/UNIT UPC"),
                            QStringLiteral("WAS NOT SCANNED")}))
        return std::nullopt;
    return line.shipped;
}

// Only completing the order or counting one more unit adds to the count;
// any other quantity replaces it.
void applyQuantity(const ScanLine& line, qint64 codeType, Decimal q, Dialogs& dialogs,
                   AlertCue& alert, ScanDecision& decision) {
    const Decimal shipped = line.shipped;
    const Decimal ordered = line.ordered;
    if (ordered == shipped + q) {
        decision.write = LineWrite{shipped + q, true, exception_code::none};
        decision.done = true;
        return;
    }
    if (shipped + q < ordered && q == one) {
        decision.write = LineWrite{shipped + one, std::nullopt, std::nullopt};
        return;
    }
    if (q > ordered && q != one) {
        const QStringList status =
            codeType == code_type::caseCode
                ? QStringList{QStringLiteral("** CASE UPC **"),
                              QStringLiteral("Qty Shipped: ") + q.toString(),
                              QStringLiteral("EXCEEDS"),
                              QStringLiteral("Qty Ordered: ") + ordered.toString()}
                : QStringList{QStringLiteral("Quantity Shipped: ") + q.toString() +
                              QStringLiteral(" Exceeds Order Quantity")};
        decision.skipScanFocusOnce = true;
        if (!confirmsException(dialogs, alert, status))
            return;
        decision.write = LineWrite{q, true, exception_code::forced};
        decision.done = true;
        decision.completionMessage = true;
        return;
    }
    decision.write =
        LineWrite{q, true, q == ordered ? exception_code::replaced : exception_code::differs};
    decision.done = true;
}

} // namespace

ScanDecision decideScan(const ScanLine& line, qint64 codeType, const ScanSettings& settings,
                        Dialogs& dialogs, AlertCue& alert) {
    ScanDecision decision;
    if (auto q = scanQuantity(line, codeType, settings, dialogs, alert, decision))
        applyQuantity(line, codeType, *q, dialogs, alert, decision);
    return decision;
}

QString completionText(const ScanLine& line) {
    return QStringLiteral("ITEM ") + QString::number(line.itemNumber) + CRLF + CRLF +
           QStringLiteral("COMPLETED/CONFIRMED") + CRLF + CRLF + line.description;
}

} // namespace tarvo::picking
