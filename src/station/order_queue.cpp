/*
 * Shows the host's queue of order parts, previews the one selected and claims it for this station.
 * Listing fills files_ and previews its first entry; a preview checks the name and the first line
 * of the file and sets selectedOrderFile_, which accepting then claims and loads into the store. A
 * claim note covers the time between taking the files and storing the order: if loading fails or
 * the station stops, the note lets a recovery put the files back. The note is dropped only once
 * the order is stored. Recoveries and new claims are both held back while the store has an order.
 */
#include "station/order_queue.h"

#include "core/numbers.h"
#include "core/station_log.h"
#include "core/text.h"
#include "host/claim.h"
#include "host/codepage.h"
#include "host/file_pattern.h"
#include "host/host_files.h"
#include "host/order_file.h"
#include "host/queue.h"
#include "host/return_file.h"
#include "station/host_steps.h"
#include "store/database.h"
#include "store/order_tables.h"

#include <QFile>

#include <cerrno>

namespace tarvo {

namespace {
const QString getOrderTitle = QStringLiteral("GET ORDER");

// Guards both the recovery in listOrders() and the claim in loadOrder(). An unreadable store
// counts as full, so working files are not deleted and no second order is claimed while its
// content is unknown.
bool orderInStore(Station& station) {
    // A store that cannot be opened may hold one.
    const Result<store::Database*> db = station.storeSession().database();
    return !db || store::holdsAnOrder(**db);
}
} // namespace

// Builds the preview from the numbered fields of the customer line. The last of the eight lines
// stays empty.
std::array<QString, 8> previewLines(const QString& name, const QString& customerLine,
                                    const QString& pickArea, int part, int parts) {
    const host::CustomerFields f = host::parseCustomer(customerLine);
    std::array<QString, 8> lines;
    // For order digits 001234, part 1 of 2, this gives "Order 001234", field 9, the pick area and
    // "(1 of 2)". The arg() calls belong to the last literal alone, so a "%" in a field is left as
    // it is.
    lines[0] = QStringLiteral("Order ") + host::QueueName::orderDigitsOf(name) + u' ' + f[9] +
               u' ' + pickArea + QStringLiteral(" (%1 of %2)").arg(part).arg(parts);
    lines[1] = f[2]; // the preview's labels show "&" as it stands
    lines[2] = f[3];
    lines[3] = f[4] + u' ' + f[5] + u' ' + f[6];
    lines[4] = QStringLiteral("Route: ") + f[7] + u' ' + f[10];
    lines[5] = QStringLiteral("Stop Number: ") + f[8];
    lines[6] = QStringLiteral("TAX JURISDICTION: ") + f[11];
    // County and city are added only when present, so the line does not end in a bare label.
    if (!f[12].isEmpty())
        lines[6] += QStringLiteral("| County:") + f[12];
    if (!f[13].isEmpty())
        lines[6] += QStringLiteral("| City:") + f[13];
    return lines;
}

// Gives the reason a file cannot be claimed, or an empty text when it can. The checks on the name
// come first, because the comparison at the end relies on its digits.
QString claimRefusal(const QString& name, const QString& customerLine) {
    if (name.contains(u';'))
        return QStringLiteral("This file name holds a \";\", which the host folder's file "
                              "patterns cannot name: it cannot be claimed.");
    const QString digits = host::QueueName::orderDigitsOf(name);
    // Compared with '0' to '9' directly: QChar::isDigit() would also accept the digits of other
    // scripts.
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return QStringLiteral("Characters 23 to 28 of this file name are not an order "
                                  "number: it cannot be claimed.");
    const QString content = host::parseCustomer(customerLine)[0];
    // Compared as numbers, so leading zeros do not matter: 001234 in the name agrees with 1234 in
    // the file, while 1235 is refused. A field that gives no whole number is not compared and does
    // not lead to a refusal.
    if (const auto number = toWholeNumber(content, 32); number && *number != digits.toLongLong())
        return QStringLiteral("The order number in this file (%1) is not the one in its name "
                              "(%2): it cannot be claimed.")
            .arg(*number)
            .arg(digits);
    return {};
}

namespace {

// The order a claimed or queue name stands for, for the log.
log::OrderRef orderOfFile(const QString& name) {
    // A claimed name is first turned back into its queue form, so that one parser serves both
    // kinds.
    const auto parsed =
        host::QueueName::parse(host::QueueName::queueNameOf(name, QStringLiteral(".ORD")));
    // A name that does not parse still gets its log line, with an empty order reference.
    if (!parsed)
        return {};
    return {parsed->orderDigits.toInt(), parsed->partNumber, parsed->partCount, parsed->pickArea};
}

// A recovery that acted on a note moved files on the host: the log says
// which claim and how it ended.
void logRecovery(const host::Recovery& recovery) {
    // Listing tries a recovery whenever the store is empty; without this test each of those
    // listings would add a line about nothing.
    if (recovery.outcome == host::Recovery::Outcome::Nothing)
        return;
    // The phase in the note tells which way the files were moving when the station stopped: back
    // to the queue, or into a claim.
    const bool returning = recovery.phase == host::ClaimNote::Phase::Releasing ||
                           recovery.phase == host::ClaimNote::Phase::Returning;
    const QString what = returning ? QStringLiteral("a return cut off by a stop")
                                   : QStringLiteral("a claim not finished");
    QString outcome;
    if (recovery)
        outcome =
            QStringLiteral("%1 of %2 finished: back in the queue").arg(what, recovery.claimedOrder);
    else if (recovery.claimedOrder.isEmpty())
        outcome = QStringLiteral("the claim note stays: ") + recovery.failure.text();
    else
        outcome = QStringLiteral("%1 of %2 could not be put back, the note stays: %3")
                      .arg(what, recovery.claimedOrder, recovery.failure.text());
    log::event(log::host(), QStringLiteral("release"), outcome, orderOfFile(recovery.claimedOrder));
}

const QString earlierClaimText =
    QStringLiteral("An earlier claim of this station is not finished and could not be put back "
                   "in the queue. No order can be claimed until it is.");

// Called for every end of a claim, before loadOrder() acts on the status. Statuses without a case
// of their own are logged as claimed, so a new kind of failure needs its own case here.
void logClaim(const host::Claim& claim, const QString& name, const log::OrderRef& order) {
    QString outcome;
    switch (claim.status) {
    case host::ClaimStatus::TakenElsewhere:
        outcome = name + QStringLiteral(" taken by another station");
        break;
    case host::ClaimStatus::EarlierUnfinished:
        outcome = name + QStringLiteral(" not claimed: an earlier claim is not finished");
        break;
    case host::ClaimStatus::Failed:
        // All four texts go in with one arg() call, so a "%" in the file name or the error text
        // cannot shift the places that follow.
        outcome = QStringLiteral("%1 failed at %2: %3%4")
                      .arg(name, claim.step, claim.failure.text(),
                           claim.restored ? QStringLiteral(", back in the queue")
                                          : QStringLiteral(", not back in the queue"));
        break;
    default:
        outcome = name + QStringLiteral(" claimed");
    }
    log::event(log::host(), QStringLiteral("claim"), outcome, order);
}

} // namespace

// Cleans up after an interrupted claim, lists the queue for the work section and the search, and
// previews the first entry. When the host cannot be reached or the listing fails, files_ keeps its
// earlier content.
void OrderQueue::listOrders() {
    log::Step step(QStringLiteral("listing"));
    StationState& state = station_.state;
    if (!checkHostStatus(state.hostPath, station_.dialogs))
        return;
    // Without an order in the store: a claim this station did not finish
    // goes back to the queue for everyone, and working files that a station
    // stopped at the end of a completion left behind go.
    if (!orderInStore(station_)) {
        // Must not run with an order in the store: the working files deleted below would then be
        // those of the order being picked.
        const host::Recovery recovery =
            host::recoverInterruptedClaim(state.hostPath, state.appPath);
        logRecovery(recovery);
        // The working files go only after a successful recovery; as long as the claim is
        // unfinished they are kept. A failed recovery is reported, and the queue is listed all the
        // same.
        if (recovery)
            deleteLocalFiles(state.appPath, station_.dialogs);
        else
            station_.dialogs.showBox(earlierClaimText + CRLF + CRLF + recovery.failure.text(),
                                     QStringLiteral("Return Order"), MessageIcon::Critical);
    }
    const auto names = host::listQueue(state.hostPath, state.workSection, searchOrderNumber_);
    log::event(log::host(), QStringLiteral("listing"),
               names ? QStringLiteral("%1 order parts for section %2")
                           .arg(names->size())
                           .arg(state.workSection)
                     : QStringLiteral("failed: ") + names.failure().text());
    if (!names) {
        station_.dialogs.showBox(names.failure().text(), getOrderTitle, MessageIcon::Critical);
        return;
    }
    if (names->isEmpty()) {
        QString text = QStringLiteral("THERE ARE NO FILES TO PROCESS.");
        if (!searchOrderNumber_.isEmpty())
            text += CRLF + CRLF + QStringLiteral("Search= ") + searchOrderNumber_;
        station_.dialogs.showMessage(text, getOrderTitle,
                                     QStringLiteral("Data Path: ") + state.hostPath);
        // search() looks at the preview afterwards to learn that nothing was found.
        view_.hidePreview();
        return;
    }
    files_ = *names;
    QStringList lines;
    for (const QString& name : files_)
        lines << host::QueueName::listLineOf(name);
    view_.showQueue(lines);
    // Can lead back into listOrders() when the first file has vanished; files_ may then hold a
    // newer list than the one shown above.
    showOrderDetail(0);
    station_.view.setGetOrderEnabled(false);
}

// Shows the reason in place of the order. Clearing the selection makes accept() do nothing, so a
// file shown this way cannot be claimed.
void OrderQueue::previewUnreadable(const QString& name, const QString& why) {
    log::event(log::host(), QStringLiteral("preview"),
               name + QStringLiteral(" cannot be claimed: ") + why, orderOfFile(name));
    selectedOrderFile_.clear();
    std::array<QString, 8> lines;
    lines[0] = name;
    lines[1] = why;
    view_.showPreview(lines, PreviewLight::Red, false);
}

// Checks from cheap to costly: the name alone, then the return folder, then the content of the
// file. An index outside the list, such as -1 for no selection, leaves the preview as it is.
void OrderQueue::showOrderDetail(int index) {
    if (index < 0 || index >= files_.size())
        return;
    StationState& state = station_.state;
    const QString name = files_[index];
    const auto parsed = host::QueueName::parse(name);
    if (!parsed)
        return previewUnreadable(name, QStringLiteral("This file name does not follow the "
                                                      "order file naming."));
    if (const auto usable = host::checkHostFileName(name); !usable)
        return previewUnreadable(name, usable.failure().description);
    // Written to the shared state at selection, before anything is claimed; loadOrder() takes the
    // order reference for its log from the same state.
    state.pickArea = parsed->pickArea;
    state.orderPartNumber = parsed->partNumber;
    state.orderPartCount = parsed->partCount;

    // An empty pattern means that no earlier part has to come back first. Otherwise the light is
    // green only when the return of that part is found in RTN.
    const QString previousPart = host::previousPartReturnPattern(*parsed);
    bool mayClaim = previousPart.isEmpty();
    if (!mayClaim) {
        // RTN that cannot be listed holds no return the station can see.
        previousPartReturned_ = host::verifyRTN(state.hostPath, previousPart).valueOr(false);
        mayClaim = previousPartReturned_;
    }
    selectedOrderFile_ = name;
    // The host path is joined without a separator, so it has to end in one.
    selectedOrderPath_ = state.hostPath + QStringLiteral("OUT/") + name;
    // Cuts the four characters of the extension: a name ending in "X.ORD" gives "X.IDX", the index
    // file beside the order file.
    selectedIndexPath_ = selectedOrderPath_.chopped(4) + QStringLiteral(".IDX");

    const auto customerLine = host::readFirstLine(selectedOrderPath_);
    if (!customerLine) {
        const Failure& failure = customerLine.failure();
        // Claimed by another station since the listing: the queue is listed
        // afresh, once. A file that is listed but cannot be read stays in
        // the list with the reason; the other orders can still be chosen.
        if (failure.number == ENOENT && name != vanished_) {
            // Remembering the name ends the recursion. If file A is gone, the queue is listed
            // again; should A still head the new list and still be missing, the test above fails
            // and A is previewed with the reason instead.
            vanished_ = name;
            station_.dialogs.showMessage(QStringLiteral("This order is no longer in the queue.") +
                                             CRLF + CRLF + name,
                                         getOrderTitle, {}, MessageTone::Refusal);
            return listOrders();
        }
        return previewUnreadable(name, QStringLiteral("This order file cannot be read: ") +
                                           failure.description);
    }
    // The file is in Windows-1252, so it is decoded before the fields are compared or shown.
    const QString customer = host::decode1252(*customerLine);
    if (const QString refusal = claimRefusal(name, customer); !refusal.isEmpty())
        return previewUnreadable(name, refusal);
    // An order waiting for its earlier part is still shown in full, but with a red light and the
    // claim not offered.
    view_.showPreview(
        previewLines(name, customer, state.pickArea, parsed->partNumber, parsed->partCount),
        mayClaim ? PreviewLight::Green : PreviewLight::Red, mayClaim);
}

// Cancelling the keypad drops an earlier search without listing again. An empty entry goes on and
// lists the whole queue of the section.
void OrderQueue::search() {
    searchOrderNumber_.clear();
    const KeypadEntry typed = station_.dialogs.readKeypad(QStringLiteral("Order Number"));
    if (!typed)
        return;
    if (!typed->isEmpty()) {
        bool fits = false;
        // Padded to the six digits of the file names: 1234 is searched as 001234.
        const qint32 number = typed->toInt(&fits);
        // A number beyond 32 bits is searched as typed: no order carries it.
        searchOrderNumber_ = fits ? host::zeroPad(number, 6) : *typed;
    }
    listOrders();
    // Nothing was found, so the search is dropped and the full queue listed; the picker is not
    // left with an empty screen.
    if (!view_.previewShown()) {
        searchOrderNumber_.clear();
        listOrders();
    }
}

void OrderQueue::accept() {
    if (selectedOrderFile_.isEmpty())
        return;
    view_.hideQueue();
    loadOrder();
}

// Claims the selected pair on the host, loads it into the store, then drops the claim note. Each
// way out before the end disables the details, since no newly claimed order is there to work on.
void OrderQueue::loadOrder() {
    log::Step step(QStringLiteral("claim"));
    StationState& state = station_.state;
    // Cleared at the start so that the new listing after a lost claim shows the whole section, not
    // the old search.
    searchOrderNumber_.clear();
    // The store holds one order: a second window or process on this folder
    // must not claim another into it.
    if (orderInStore(station_)) {
        station_.dialogs.showBox(
            QStringLiteral("This station holds an order already: finish it, or return it to "
                           "the queue, before claiming another."),
            getOrderTitle, MessageIcon::Critical);
        station_.view.disableDetails();
        return;
    }
    const host::Claim claim =
        host::claimOrderFiles(state.hostPath, state.appPath, selectedOrderFile_, state.userNumber);
    // The claim brings along the result of a recovery of an earlier one. It is logged first, in
    // the order in which things happened on the host.
    logRecovery(claim.earlier);
    logClaim(claim, selectedOrderFile_,
             log::orderOf(state, host::QueueName::orderDigitsOf(selectedOrderFile_).toInt()));
    if (claim.status == host::ClaimStatus::EarlierUnfinished) {
        station_.dialogs.showBox(earlierClaimText + CRLF + CRLF + claim.failure.text(),
                                 getOrderTitle, MessageIcon::Critical);
        station_.view.disableDetails();
        return;
    }
    if (claim.status == host::ClaimStatus::TakenElsewhere) {
        station_.dialogs.showMessage(QStringLiteral("This order was taken by another station."),
                                     getOrderTitle, {}, MessageTone::Refusal);
        station_.view.disableDetails();
        // The list on the screen was out of date, so it is read again for the picker to choose
        // another order.
        return listOrders();
    }
    if (claim.status == host::ClaimStatus::Failed) {
        station_.dialogs.showBox(
            QStringLiteral("Claim Order: %1 failed").arg(claim.step) + CRLF + CRLF +
                claim.failure.text() + CRLF + CRLF +
                (claim.restored ? QStringLiteral("The order is back in the queue.")
                                : QStringLiteral("The order could not be put back in the queue.")),
            getOrderTitle, MessageIcon::Critical);
        station_.view.disableDetails();
        return;
    }
    if (!station_.loadOrderDetail(claim.localOrderFile, claim.localIndexFile)) {
        // Nothing of the order was stored: the pair goes back to the queue.
        const host::Recovery recovery =
            host::recoverInterruptedClaim(state.hostPath, state.appPath);
        logRecovery(recovery);
        if (!recovery)
            station_.dialogs.showBox(earlierClaimText + CRLF + CRLF + recovery.failure.text(),
                                     QStringLiteral("Return Order"), MessageIcon::Critical);
        // Loading may have stopped halfway; -1 makes the rest of the station see that no order is
        // held.
        state.orderNumber = -1;
        station_.view.disableDetails();
        return;
    }
    // Has to wait until the order is stored. Dropped earlier, a stop during loading would leave
    // claimed files that no recovery knows of. A stop just before this line leaves a note beside a
    // stored order, and neither listing nor claiming acts on it while that order is held.
    host::forgetClaim(state.appPath);
    view_.hidePreview();
    station_.view.enableDetails();
}

} // namespace tarvo
