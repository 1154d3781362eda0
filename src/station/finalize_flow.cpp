#include "station/finalize_flow.h"

#include "core/text.h"
#include "host/release.h"
#include "station/order_completion.h"
#include "store/database.h"

namespace tarvo {

std::optional<LineCounts> getTotals(Station& station, Failure* failure) {
    const StationState& state = station.state;
    store::Database* db = station.storeSession().database(failure);
    auto rows = db ? db->query(QStringLiteral("SELECT Confirmed, Sales_Category FROM Order_Detail "
                                              "WHERE Order_Number=?"),
                               {state.orderNumber}, failure)
                   : std::nullopt;
    if (!rows)
        return std::nullopt;
    LineCounts counts;
    const bool cartonsOnly = state.workSection == u"1";
    while (rows->next()) {
        ++counts.totalLines;
        if (rows->value(0).toInt() == 1)
            ++counts.confirmedLines;
        else if (!cartonsOnly || rows->value(1).toInt() == 1)
            ++counts.unconfirmedWarnLines;
    }
    return counts;
}

FinalizeDialog::FinalizeDialog(Station& station, const LineCounts& counts)
    : station_(station), counts_(counts), bundleValue_(station.state.bundleCount.toString()),
      locationValue_(station.state.orderLocation) {}

QString FinalizeDialog::statusText() const {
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

// A keypad answer of digits changes the value at once; empty or "ESC" leave it.
void FinalizeDialog::enterTotalBundles() {
    const QString typed = station_.dialogs.keypad();
    if (typed.isEmpty() || typed == u"ESC")
        return;
    if (auto bundles = Decimal::parse(typed)) {
        bundleValue_ = typed;
        station_.state.bundleCount = *bundles;
    }
}

void FinalizeDialog::enterOrderLocation() {
    const QString typed = station_.dialogs.keypad();
    if (typed.isEmpty() || typed == u"ESC")
        return;
    locationValue_ = typed;
    station_.state.orderLocation = typed;
}

void FinalizeDialog::storeBundlesAndLocation() {
    StationState& state = station_.state;
    state.bundleCount = Decimal::parse(bundleValue_).value_or(Decimal());
    Failure failure;
    store::Database* db = station_.storeSession().database(&failure);
    if (!db ||
        !db->exec(QStringLiteral("UPDATE Order_Header SET Bundles01=?, Order_Location=? "
                                 "WHERE Order_Number=?"),
                  {state.bundleCount.toDouble(), locationValue_, state.orderNumber}, &failure)) {
        station_.dialogs.failureBox(failure, QStringLiteral("Finalize Order"));
        return;
    }
    // Read back as stored, so the screen shows what the order holds.
    auto rows = db->select(QStringLiteral("SELECT Bundles01, Order_Location FROM Order_Header "
                                          "WHERE Order_Number=?"),
                           {state.orderNumber});
    if (rows && !rows->empty()) {
        state.bundleCount = Decimal::fromVariant(rows->front().value(0));
        state.orderLocation = rows->front().value(1).toString();
    }
}

void cmdfinalize_Click(Station& station) {
    StationState& state = station.state;
    Failure failure;
    const auto counts = getTotals(station, &failure);
    if (!counts) {
        station.dialogs.failureBox(failure, QStringLiteral("Finalize Order"));
        return station.setScanFocus();
    }
    state.promptChoice = 0;
    if (counts->unconfirmedWarnLines != 0) {
        ChoiceRequest warning;
        warning.title = QStringLiteral("FINALIZE ORDER");
        warning.text = QStringLiteral("Warning: Some items are 'UNCONFIRMED'") + CRLF + CRLF +
                       QStringLiteral("OK to finalize order ?");
        warning.entries = {QStringLiteral("Finalize Order"), QStringLiteral("Continue Processing")};
        warning.preselect = 0;
        station.dialogs.choose(warning);
    }
    if (state.promptChoice != 0)
        return station.setScanFocus();

    station.getTotalPieces(1);
    const auto order = host::claimedOrderInStore(state.dbPath, state.orderNumber);
    if (order && order->partCount > 1)
        host::getReturnedStatus(state, station.fields, station.dialogs);

    FinalizeDialog dialog(station, *counts);
    state.promptChoice = station.dialogs.prompt().finalPrompt(dialog);
    if (state.promptChoice == 1) {
        finalizeOrder(station);
        // Whatever the completion ended with: the line view shows them again
        // at its next refresh.
        station.view.hideItemDetail();
        station.view.setScanPanelVisible(false);
    }
    station.setScanFocus();
}

} // namespace tarvo
