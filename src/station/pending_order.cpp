#include "station/pending_order.h"

#include "core/station_log.h"
#include "core/text.h"
#include "host/claim.h"
#include "station/host_steps.h"
#include "station/order_completion.h"
#include "store/database.h"
#include "store/order_tables.h"

namespace tarvo {

namespace {

enum Choice { Resume = 0, Return = 1, Clear = 2 };

void showWithoutOrder(Station& station) {
    station.view.setScanPanelVisible(false);
    station.view.setInfoEnabled(false);
    station.state.orderNumber = -1;
}

void resume(Station& station, qint32 orderNumber, const QDate& orderDate) {
    station.state.orderNumber = orderNumber;
    station.fields.currentOrderDate = orderDate;
    station.refreshOrderData();
    station.view.enableDetails();
}

// "Return Current Order" or "Clear Current Order" (0), or "Continue / Resume" (1).
bool confirmed(Station& station, const QString& title, const QString& text, const QString& action) {
    ChoiceRequest request;
    request.title = title;
    request.text = text;
    request.entries = {action, QStringLiteral("Continue / Resume")};
    request.preselect = 0;
    return station.dialogs.chooseEntry(request) == 0;
}

} // namespace

void checkForPending(Station& station) {
    station.view.disableDetails();
    // A store that cannot be read holds no order to resume.
    const Result<store::Database*> db = station.database();
    const auto held = db ? store::heldOrder(**db) : std::nullopt;
    if (!held)
        return showWithoutOrder(station);
    const qint32 orderNumber = held->orderNumber;
    const QDate orderDate = held->orderDate;
    // The held order's part and pick area, as its header row keeps them from
    // the claim: the log names the order as it named the claim.
    if (const auto header = store::claimedHeader(**db, orderNumber)) {
        station.state.orderPartNumber = header->partNumber;
        station.state.orderPartCount = header->partCount;
        station.state.pickArea = header->pickArea;
    }

    // A return of the order that a stop cut off is finished before anything
    // else: part of it may be in the queue again, and another station may
    // have claimed it since.
    const auto pending =
        host::finishInterruptedReturn(station.state.hostPath, station.state.appPath);
    if (!pending) {
        // Half of it may be in the queue already: neither resumed nor
        // cleared, the order stays until the return can be finished at a
        // later start.
        log::event(log::host(), QStringLiteral("release"),
                   QStringLiteral("a return cut off by a stop could not be finished: ") +
                       pending.failure().text(),
                   log::orderOf(station.state, orderNumber));
        station.dialogs.showBox(
            QStringLiteral("The return of this order to the queue was cut off and cannot be "
                           "finished now. The order stays at this station; the next start "
                           "tries again.") +
                CRLF + CRLF + pending.failure().text(),
            QStringLiteral("Return Order"), MessageIcon::Critical);
        station.state.orderNumber = orderNumber;
        return;
    }
    if (*pending == host::PendingReturn::Finished) {
        log::event(log::host(), QStringLiteral("release"),
                   QStringLiteral("a return cut off by a stop finished"),
                   log::orderOf(station.state, orderNumber));
        station.state.orderNumber = orderNumber;
        clearOrder(station.state, station.storeSession(), station.dialogs);
        return showWithoutOrder(station);
    }

    ChoiceRequest choice;
    choice.screen = QStringLiteral("orderPrompt");
    choice.title = QStringLiteral("Tarvo Application");
    choice.text = QStringLiteral("An existing order was found that has not been finalized.  "
                                 "Please select an action.");
    choice.entries = {QStringLiteral("Resume Order"), QStringLiteral("Return Order"),
                      QStringLiteral("Clear Order")};
    choice.preselect = Resume;
    // A screen closed without a choice goes on as "Clear Order": the clear
    // confirmation follows.
    const int chosen = station.dialogs.chooseEntry(choice).value_or(Clear);
    log::event(log::station(), QStringLiteral("pending"),
               choice.entries.value(chosen) + QStringLiteral(" chosen"),
               log::orderOf(station.state, orderNumber));

    switch (chosen) {
    case Resume:
        return resume(station, orderNumber, orderDate);
    case Return:
        if (!confirmed(station, QStringLiteral("RETURN ORDER TO HOST"),
                       QStringLiteral("OK to return this order ?") + CRLF + CRLF +
                           QStringLiteral("Order will be available for processing by someone "
                                          "else."),
                       QStringLiteral("Return Current Order")))
            return resume(station, orderNumber, orderDate);
        station.state.orderNumber = orderNumber;
        if (!returnHeldOrder(station))
            return; // the order stays; the next start offers it again
        clearOrder(station.state, station.storeSession(), station.dialogs);
        return showWithoutOrder(station);
    default:
        if (!confirmed(station, QStringLiteral("CLEAR CURRENT ORDER"),
                       QStringLiteral("OK to clear this order ?"),
                       QStringLiteral("Clear Current Order")))
            return resume(station, orderNumber, orderDate);
        clearOrder(station.state, station.storeSession(), station.dialogs);
        return showWithoutOrder(station);
    }
}

} // namespace tarvo
