/*
 * Ends the order a station holds, either by finalizing it to the host or by giving it back to the
 * queue. Both paths hand the station's state to a host operation, which answers with a status, and
 * turn that status into one log outcome and the messages for the picker. The station lets go of a
 * finalized order only after the status Completed; any other status leaves the store and the order
 * number as they are here. A return clears nothing itself: its bool tells the caller whether the
 * order may leave the station.
 */
#include "station/order_completion.h"

#include "core/station_log.h"
#include "core/text.h"
#include "host/finalize.h"
#include "host/release.h"
#include "station/host_steps.h"

namespace tarvo {

namespace {

const QString finalizeTitle = QStringLiteral("Finalize Error");
const QString returnTitle = QStringLiteral("Return Order");

// Adds the order number and date to the text, so that the missing file can be looked for by hand.
// An order of 4 July 2024 shows "Date: 07/04/2024".
void notFound(Station& station, const QString& text) {
    station.dialogs.showBox(
        text + CRLF + CRLF + QStringLiteral("Order: ") +
            QString::number(station.state.orderNumber) + QStringLiteral("  Date: ") +
            station.fields.currentOrderDate.toString(QStringLiteral("MM/dd/yyyy")),
        finalizeTitle, MessageIcon::Critical);
}

// The finalize log's outcome and the messages of a finalize that stopped.
void reportStop(Station& station, const host::Finalize& finalize, log::StepLog& logged) {
    using host::FinalizeStatus;
    // Called for a finalize that did not complete. It changes neither the store nor the state, so
    // the order can be finalized again after any of these messages.
    Dialogs& dialogs = station.dialogs;
    const QString failure = finalize.failure.text();
    // Built ahead because a failed write and a failed copy share it: in both the return file has
    // not arrived. The two-argument arg() fills both places in one pass, so a "%1" inside a file
    // name or error text is not taken for a place marker.
    const QString stoppedBefore =
        QStringLiteral("stopped before %1 reached RTN: %2").arg(finalize.rtnFile, failure);
    // There is no default case, so a compiler that warns about unhandled enum values points here
    // when a status is added.
    switch (finalize.status) {
    // finalizeOrder() logs a completed order itself, with the name of its return file.
    case FinalizeStatus::Completed:
        return;
    case FinalizeStatus::HostUnavailable:
        logged.outcome(QStringLiteral("host unavailable: ") + failure);
        return showHostUnavailable(station.state.hostPath, finalize.failure, dialogs);
    case FinalizeStatus::NoPendingFiles:
        logged.outcome(QStringLiteral("no claimed order file (.PND) in the program folder: "
                                      "not returned"));
        return notFound(station, QStringLiteral("Finalize: File not found (No '.PND' files)."));
    case FinalizeStatus::PendingNotFound:
        logged.outcome(QStringLiteral("no claimed order file of this order in the program "
                                      "folder: not returned"));
        return notFound(station, QStringLiteral("Finalize: File not found."));
    // Here it is unknown whether an earlier attempt delivered the file, so the log must not claim
    // either.
    case FinalizeStatus::CheckFailed:
        logged.outcome(QStringLiteral("stopped: whether %1 reached RTN before cannot be told: %2")
                           .arg(finalize.rtnFile, failure));
        dialogs.showBox(failure, finalizeTitle, MessageIcon::Critical);
        return;
    case FinalizeStatus::WriteFailed:
        logged.outcome(stoppedBefore);
        dialogs.showBox(failure, finalizeTitle, MessageIcon::Critical);
        return;
    case FinalizeStatus::ClaimGone:
        logged.outcome(finalize.pendingFile + QStringLiteral(" is no longer in PND: not returned"));
        dialogs.showBox(
            QStringLiteral("This order's claim is no longer in the host's PND folder: another "
                           "station or the host has taken it. Its return file is not sent; the "
                           "order stays at this station until a supervisor clears it.") +
                CRLF + CRLF + finalize.pendingFile,
            finalizeTitle, MessageIcon::Critical);
        return;
    // The first box gives the cause, the second names the step that went wrong; the failed delete
    // below follows the same pattern.
    case FinalizeStatus::CopyFailed:
        logged.outcome(stoppedBefore);
        dialogs.showBox(failure, QStringLiteral("Copy File to HOST"), MessageIcon::Critical);
        dialogs.showBox(QStringLiteral("File Copy Error"), QStringLiteral("Copy to Host"),
                        MessageIcon::Critical);
        return;
    // Unlike the cases above, the host already has the return. The order still stays in the store
    // so that the deletes can be repeated; deliveredBefore marks a finalize that finds its file
    // already in RTN.
    case FinalizeStatus::DeleteFailed:
        // The return file is in RTN, sent now or by an earlier finalize.
        logged.outcome(QStringLiteral("stopped after %1 reached RTN, at the delete of its %2 "
                                      "file in PND: %3")
                           .arg(finalize.rtnFile, finalize.step, failure));
        dialogs.showBox(failure, QStringLiteral("Delete File(s) on HOST ") + finalize.step,
                        MessageIcon::Critical);
        dialogs.showBox(QStringLiteral("File Delete Error"), QStringLiteral("Delete on Host"),
                        MessageIcon::Critical);
        return;
    }
}

} // namespace

// The values are matched by position to the fields of host::FinalizeOrder. The two paths at the
// front are both strings, so exchanging them would still compile.
host::FinalizeOrder finalizing(const StationState& state) {
    return {state.hostPath,      state.appPath,      state.orderNumber,
            state.pickArea,      state.userNumber,   state.bundleCount.toDouble(),
            state.orderLocation, log::orderOf(state)};
}

// Asks, runs the host part, then clears up locally: store first, working files next, order number
// last. A stop on the host returns before any of the local steps.
void finalizeOrder(Station& station) {
    StationState& state = station.state;
    // The order reference is taken now, while the state still describes the order; the local steps
    // below empty it.
    log::StepLog logged(log::host(), QStringLiteral("finalize"), log::orderOf(state));
    ChoiceRequest confirm;
    confirm.title = QStringLiteral("FINALIZE ORDER");
    confirm.text = QStringLiteral("OK to finalize order and return to host ?");
    confirm.entries = {QStringLiteral("Finalize Order"), QStringLiteral("Continue")};
    confirm.preselect = 0;
    // Only the first entry goes on. "Continue" means to go on picking, and it leaves everything as
    // it was.
    if (station.dialogs.chooseEntry(confirm) != 0)
        return logged.outcome(QStringLiteral("not confirmed"));

    const host::Finalize finalize = host::finalizeOnHost(station.storeSession(), finalizing(state));
    if (finalize.status != host::FinalizeStatus::Completed)
        return reportStop(station, finalize, logged);
    // The store is emptied before the working files go: a station stopped
    // in between holds no order, rather than an order it cannot finalize.
    logged.outcome(finalize.rtnFile + (finalize.deliveredBefore
                                           ? QStringLiteral(" was in RTN already, completed")
                                           : QStringLiteral(" in RTN, completed")));
    clearOrder(state, station.storeSession(), station.dialogs);
    // Still needs the order number to find the files, which is why the number is reset further
    // down. A file that cannot be deleted is reported but does not stop the completion: the store
    // is empty already, and the next listing of the queue deletes leftover working files.
    if (const auto left = host::deleteOrderWorkingFiles(state.appPath, state.orderNumber))
        station.dialogs.showBox(left->failure.text(),
                                QStringLiteral("Delete Local File(s) ") + state.appPath +
                                    left->step,
                                MessageIcon::Critical);
    station.dialogs.myMess(QStringLiteral("Order has been completed and returned to host"));
    // -1 is the mark for no order that other parts of the station test, so it is set before the
    // screen changes over.
    state.orderNumber = -1;
    station.showNoOrder();
}

// The state is only read here. After true the order number is still set, and clearing the order is
// left to the caller; after false the order has to be kept.
bool returnHeldOrder(Station& station) {
    const StationState& state = station.state;
    log::StepLog logged(log::host(), QStringLiteral("release"), log::orderOf(state));
    const host::OrderReturn released = host::returnOrderToQueue(
        state.hostPath, state.appPath, station.storeSession(), state.orderNumber);
    switch (released.status) {
    case host::ReturnStatus::HostUnavailable:
        showHostUnavailable(state.hostPath, released.failure, station.dialogs);
        logged.outcome(QStringLiteral("host unavailable"));
        return false;
    // True although nothing went back: the host has the return file, so there is no reason left to
    // hold the order here.
    case host::ReturnStatus::Finalized:
        logged.outcome(released.claimedOrder +
                       QStringLiteral(" was finalized: not back in the queue"));
        station.dialogs.showMessage(
            QStringLiteral("This order was finalized: its return file is on the host. It does "
                           "not go back to the queue.") +
                CRLF + CRLF + released.claimedOrder,
            returnTitle);
        return true;
    // The pair could not be put back. Letting go of the order now would leave it neither in the
    // queue nor at a station.
    case host::ReturnStatus::Failed:
        logged.outcome(QStringLiteral("failed: ") + released.failure.text());
        station.dialogs.showBox(released.failure.text(), returnTitle, MessageIcon::Critical);
        return false;
    // Nothing is left to put back, so the order may go. The picker gets no message; the log alone
    // records it.
    case host::ReturnStatus::NothingLeft:
        logged.outcome(QStringLiteral("nothing of the claim left on the host"));
        return true;
    case host::ReturnStatus::Returned:
        break;
    }
    logged.outcome(released.claimedOrder + QStringLiteral(" back in the queue"));
    return true;
}

} // namespace tarvo
