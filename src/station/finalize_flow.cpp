/*
 * Takes an order from "Finalize" to its completion. cmdfinalize_Click counts the lines, may stop
 * at the warning, and lets getReturnedStatus settle a location before it builds the
 * FinalizeDialog, because the dialog copies bundles and location from the state when it is
 * constructed. Keypad entries go to both the dialog's text and the shared state at once, and
 * storeBundlesAndLocation writes them to the database. Each way out of cmdfinalize_Click ends in
 * setScanFocus.
 */
#include "station/finalize_flow.h"

#include "core/text.h"
#include "host/release.h"
#include "station/host_steps.h"
#include "station/order_completion.h"
#include "store/database.h"
#include "store/order_tables.h"

namespace tarvo {

Result<LineCounts> getTotals(Station& station) {
    const StationState& state = station.state;
    const Result<store::Database*> db = station.storeSession().database();
    if (!db)
        return db.failure();
    const auto lines = store::lineStates(**db, state.orderNumber);
    if (!lines)
        return lines.failure();
    LineCounts counts;
    // Only the warning count depends on the section. With section "1" and three lines, one
    // confirmed, one unconfirmed of category 1 and one unconfirmed of category 2, the result is 3
    // total, 1 confirmed and 1 to warn about, while exceptionLines gives 2.
    const bool cartonsOnly = state.workSection == u"1";
    for (const store::LineState& line : *lines) {
        ++counts.totalLines;
        if (line.confirmed)
            ++counts.confirmedLines;
        else if (!cartonsOnly || line.salesCategory == 1)
            ++counts.unconfirmedWarnLines;
    }
    return counts;
}

FinalizeDialog::FinalizeDialog(Station& station, const LineCounts& counts)
    : station_(station), counts_(counts), bundleValue_(station.state.bundleCount.toString()),
      locationValue_(station.state.orderLocation) {}

QString FinalizeDialog::statusText() const {
    // The pieces are read from the station at each call, whereas counts_ is the copy made at
    // construction. Exceptions can appear here although no warning was shown, since the warning
    // may skip lines outside category 1.
    const PieceTotals& pieces = station_.fields.pieces;
    const qint32 exceptions = counts_.exceptionLines();
    return QStringLiteral("Status: Order Complete") + CRLF + CRLF +
           QStringLiteral("Total Lines = ") + QString::number(counts_.totalLines) + CRLF +
           QStringLiteral("Confirmed Lines = ") + QString::number(counts_.confirmedLines) + CRLF +
           (exceptions == 0 ? QStringLiteral("Exceptions = NONE")
                            : QStringLiteral("Exceptions = ") + QString::number(exceptions)) +
           CRLF + CRLF + QStringLiteral("CARTONS (Shipped) = ") +
           pieces.categoryPieces[1].toString() + CRLF + QStringLiteral("OTHER (Shipped) = ") +
           pieces.otherPieces.toString();
}

QString FinalizeDialog::bundleText() const {
    return QStringLiteral("Bundles= ") + station_.state.bundleCount.toString() + CRLF +
           QStringLiteral("Order Location= ") + station_.state.orderLocation;
}

// A keypad answer of digits changes the value at once; nothing typed or an
// escaped keypad leave it.
void FinalizeDialog::enterTotalBundles() {
    const KeypadEntry typed = station_.dialogs.readKeypad(QStringLiteral("Total Bundles"));
    if (!typed || typed->isEmpty())
        return;
    // Parsing comes before either change, so text that is no number leaves the dialog and the
    // state as they were and still in step.
    if (auto bundles = Decimal::parse(*typed)) {
        bundleValue_ = *typed;
        station_.state.bundleCount = *bundles;
    }
}

void FinalizeDialog::enterOrderLocation() {
    const KeypadEntry typed = station_.dialogs.readKeypad(QStringLiteral("Order Location"));
    if (!typed || typed->isEmpty())
        return;
    // Any text is accepted as a location, so unlike the bundles there is nothing to parse.
    locationValue_ = *typed;
    station_.state.orderLocation = *typed;
}

void FinalizeDialog::storeBundlesAndLocation() {
    StationState& state = station_.state;
    // What gets stored is the dialog's text, parsed again; text that does not parse would count as
    // a default Decimal.
    state.bundleCount = Decimal::parse(bundleValue_).value_or(Decimal());
    const Result<store::Database*> db = station_.storeSession().database();
    const Result<void> saved =
        db ? store::saveBundlesAndLocation(**db, state.orderNumber, state.bundleCount.toDouble(),
                                           locationValue_)
           : Result<void>(db.failure());
    // This return also guards the read-back below: a database that did not open has made saved a
    // failure, so **db is only reached with an open one.
    if (!saved) {
        station_.dialogs.failureBox(saved.failure(), QStringLiteral("Finalize Order"));
        return;
    }
    // Read back as stored, so the screen shows what the order holds.
    if (const auto stored = store::bundlesAndLocation(**db, state.orderNumber)) {
        // Only the state takes the stored values, and bundleText shows them from there;
        // bundleValue_ and locationValue_ keep their text.
        state.bundleCount = Decimal::fromVariant(stored->bundles);
        state.orderLocation = stored->location;
    }
}

void getReturnedStatus(Station& station) {
    StationState& state = station.state;
    // checkHostStatus has already told the picker, so nothing more is said and the location stays
    // as it is.
    if (!checkHostStatus(state.hostPath, station.dialogs))
        return;
    state.returnedLocation.clear();
    const host::ReturnedLocations returned =
        host::returnedLocations(state.hostPath, state.orderNumber);
    // Locations are offered one at a time until one is taken. returnedLocation holds the latest
    // offer even if it was declined; orderLocation changes only on acceptance.
    for (const QString& location : returned.offers) {
        state.returnedLocation = location;
        ChoiceRequest request;
        request.title = QStringLiteral("FINALIZE ORDER");
        request.text = QStringLiteral("Part of this order has been completed") + CRLF + CRLF +
                       QStringLiteral("Location = ") + location + CRLF + CRLF +
                       QStringLiteral("OK to load this location ?");
        request.entries = {QStringLiteral("Use This Location"), QStringLiteral("Continue")};
        request.preselect = 0;
        // An empty optional is not equal to 0, so closing the list counts as "Continue" and brings
        // up the next offer.
        if (station.dialogs.chooseEntry(request) == 0) {
            state.orderLocation = location;
            return;
        }
    }
    // Reached only when no offer was taken. Offers gathered before the listing failed have been
    // shown by then, and an accepted one makes this message unnecessary.
    if (returned.failure)
        station.dialogs.showMessage(QStringLiteral("List RTN Orders Error") + CRLF + CRLF +
                                        returned.failure->description,
                                    QStringLiteral("List RTN Orders"), {}, MessageTone::Refusal);
}

void cmdfinalize_Click(Station& station) {
    StationState& state = station.state;
    const auto counts = getTotals(station);
    if (!counts) {
        station.dialogs.failureBox(counts.failure(), QStringLiteral("Finalize Order"));
        return station.setScanFocus();
    }
    if (counts->unconfirmedWarnLines != 0) {
        ChoiceRequest warning;
        warning.title = QStringLiteral("FINALIZE ORDER");
        warning.text = QStringLiteral("Warning: Some items are 'UNCONFIRMED'") + CRLF + CRLF +
                       QStringLiteral("OK to finalize order ?");
        // The order matters: index 0 is the answer that the test below lets through.
        warning.entries = {QStringLiteral("Finalize Order"), QStringLiteral("Continue Processing")};
        warning.preselect = 0;
        // Only "Finalize Order" goes on; a list closed without a choice does not.
        if (station.dialogs.chooseEntry(warning) != 0)
            return station.setScanFocus();
    }

    station.getTotalPieces(1);
    const auto order = host::claimedOrderInStore(station.storeSession(), state.orderNumber);
    // An order that is not found, or that has a single part, goes straight to the finalize screen
    // without asking the host for returned parts.
    if (order && order->partCount > 1)
        getReturnedStatus(station);

    FinalizeDialog dialog(station, *counts);
    const FinalAnswer finished = station.dialogs.prompt().finalPrompt(dialog);
    // Any other answer leaves the order open, but bundles and location keyed on the screen remain
    // in the state.
    if (finished == FinalAnswer::OrderComplete) {
        finalizeOrder(station);
        // Whatever the completion ended with: the line view shows them again
        // at its next refresh.
        station.view.hideItemDetail();
        station.view.setScanPanelVisible(false);
    }
    station.setScanFocus();
}

} // namespace tarvo
