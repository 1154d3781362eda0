#include "picking/scan_rules.h"
#include "core/text.h"

#include <QRegularExpression>
#include <QStringList>

namespace tarvo::picking {

bool isUnitCode(const QString& deliveryCode) {
    return trimBlanks(deliveryCode) == u"U";
}

bool isUnitLine(const ScanLine& line) {
    return isUnitCode(line.deliveryCode);
}

namespace {

const Decimal one(1);

// The questions of one scan, answered from what the picker answered so far;
// the first one without an answer stops the scan in the decision.
class Questions {
public:
    Questions(const ScanAnswers& answers, ScanDecision& decision)
        : answers_(answers), decision_(decision) {}

    // True when the picker chose "Confirm Exception"; nothing while unasked.
    std::optional<bool> confirmsException(ScanQuestion question) {
        if (nextException_ < answers_.exceptions.size())
            return answers_.exceptions[nextException_++];
        decision_.question = question;
        return std::nullopt;
    }
    // What was keyed; nothing while unasked or when the keypad was cancelled.
    KeyedQuantity keypad() {
        if (!answers_.keypad) {
            decision_.question = ScanQuestion::Keypad;
            return std::nullopt;
        }
        return *answers_.keypad;
    }

private:
    const ScanAnswers& answers_;
    ScanDecision& decision_;
    qsizetype nextException_ = 0;
};

// One unit a scan, or the keypad where the settings let this user key a
// quantity. Nothing when the picker cancelled the keypad or is yet to key.
std::optional<Decimal> countedQuantity(const ScanLine& line, const ScanSettings& settings,
                                       Questions& questions, ScanDecision& decision) {
    if (line.ordered == one || line.ordered <= Decimal(settings.scanEachLimit))
        return one;
    const qint16 mode = settings.quantityEntryMode;
    if (mode != 0 && !(mode == 1 && settings.userIsAdmin))
        return one;
    const KeyedQuantity answer = questions.keypad();
    if (!answer)
        return std::nullopt;
    if (answer->isEmpty())
        return line.shipped + one;
    if (auto q = Decimal::parse(*answer))
        return q;
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    decision.failure = digits.match(*answer).hasMatch()
                           ? Failure{6, QStringLiteral("Overflow")}
                           : Failure{13, QStringLiteral("Type mismatch")};
    return std::nullopt;
}

// The quantity the scan stands for, or nothing when the scan goes no further.
std::optional<Decimal> scanQuantity(const ScanLine& line, qint64 codeType,
                                    const ScanSettings& settings, Questions& questions,
                                    ScanDecision& decision) {
    const bool unitLine = isUnitLine(line);
    if (codeType == code_type::caseCode)
        return line.caseCount;
    if (codeType == code_type::pack && !unitLine) {
        if (questions.confirmsException(ScanQuestion::PackCodeNotInUnits) != true)
            return std::nullopt;
        return line.shipped;
    }
    if (!unitLine || codeType == code_type::pack)
        return countedQuantity(line, settings, questions, decision);
    // A unit line wants its pack code scanned, not the item number or a
    // plain code.
    if (questions.confirmsException(ScanQuestion::UnitsWithoutPackCode) != true)
        return std::nullopt;
    return line.shipped;
}

// Only completing the order or counting one more unit adds to the count;
// any other quantity replaces it.
void applyQuantity(const ScanLine& line, qint64 codeType, Decimal q, Questions& questions,
                   ScanDecision& decision) {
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
        const ScanQuestion question = codeType == code_type::caseCode
                                          ? ScanQuestion::CaseExceedsOrder
                                          : ScanQuestion::QuantityExceedsOrder;
        if (questions.confirmsException(question) != true)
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
                        const ScanAnswers& answers) {
    ScanDecision decision;
    Questions questions(answers, decision);
    if (auto q = scanQuantity(line, codeType, settings, questions, decision)) {
        decision.quantity = *q;
        applyQuantity(line, codeType, *q, questions, decision);
    }
    return decision;
}

} // namespace tarvo::picking
