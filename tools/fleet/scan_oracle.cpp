/*
 * Predicts the prompts of a scan and the line state after it. The code type, settings and planned
 * answers first yield a quantity; that quantity is then weighed against the ordered and shipped
 * amounts. Without a quantity, the state stays as it was.
 */
#include "fleet/scan_oracle.h"

namespace tarvo::fleet {

namespace {

// The quantity a keypad answer stands for; none for the escape key.
std::optional<Decimal> keyed(const KeypadEntry& answer, Decimal shipped) {
    if (!answer)
        return std::nullopt;
    // An empty answer means one more than already shipped; text that does not parse counts as
    // zero.
    if (answer->isEmpty())
        return shipped + Decimal(1);
    return Decimal::parse(*answer).value_or(Decimal());
}

} // namespace

ScanOutcome expectScan(const OrderLine& line, const LineState& before, const ScanPlan& plan,
                       const CountSettings& settings) {
    ScanOutcome outcome;
    outcome.after = before;
    if (plan.codeType == unknownCode || plan.codeType == unreadableEntry) {
        outcome.notFound = plan.codeType == unknownCode;
        return outcome;
    }
    if (before.confirmed) {
        outcome.alreadyConfirmed = true;
        return outcome;
    }
    const Decimal ordered = line.ordered;
    const Decimal shipped = before.shipped;
    std::optional<Decimal> q = shipped;
    if (plan.codeType == 2) {
        q = line.caseCount;
    } else if (plan.codeType == 1 && !line.unitLine) {
        outcome.exceptionPrompt = true;
        if (!plan.confirmException)
            q.reset();
    } else if (!line.unitLine || plan.codeType == 1) {
        const bool keypadAllowed = settings.quantityEntryMode == 0 ||
                                   (settings.quantityEntryMode == 1 && settings.userIsAdmin);
        if (ordered == Decimal(1) || ordered <= Decimal(settings.scanEachLimit) || !keypadAllowed) {
            q = Decimal(1);
        } else {
            outcome.keypad = true;
            q = keyed(plan.keypadAnswer, shipped);
        }
    } else {
        outcome.exceptionPrompt = true;
        if (!plan.confirmException)
            q.reset();
    }
    if (!q)
        return outcome;
    LineState& after = outcome.after;
    // The order of the cases matters. With 10 ordered and 4 shipped, keying 6 completes the line
    // with code 0. Keying 5 replaces the 4 and confirms 5 with code 2, 10 gives code 1, and 12
    // asks first, then gives code 3.
    if (ordered == shipped + *q) {
        after = {shipped + *q, true, 0};
    } else if (shipped + *q < ordered && *q == Decimal(1)) {
        after.shipped = shipped + Decimal(1);
    } else if (*q > ordered && *q != Decimal(1)) {
        outcome.exceptionPrompt = true;
        if (plan.confirmException)
            after = {*q, true, 3};
    } else {
        after = {*q, true, *q == ordered ? 1 : 2};
    }
    return outcome;
}

} // namespace tarvo::fleet
