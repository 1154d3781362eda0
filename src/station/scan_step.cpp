/*
 * Takes one scan or one manual confirm from the picker's action to the written order line.
 * scanEntry checks the text and hands it to a Scan, which finds the line, alternates between
 * decideScan and the picker until no question is left, writes the line and then moves the list.
 * manualConfirm is the shorter path for the selected row: it reads the line from the store, asks
 * once, writes and refreshes. Both get their database through connection, and both report a write
 * to fields.lineWritten only once the store has accepted it.
 */
#include "station/scan_step.h"

#include "core/station_log.h"
#include "core/text.h"
#include "picking/scan_confirm.h"
#include "picking/scan_store.h"
#include "store/order_lines.h"

#include <QStringList>

namespace tarvo {

namespace {

const QString getItemTitle = QStringLiteral("Tarvo Confirm - Get Item");
const QString exceptionTitle = QStringLiteral("Tarvo Exception");

QString refusalText(picking::ScanRefusal refusal) {
    switch (refusal) {
    case picking::ScanRefusal::CodeNotFound:
        return QStringLiteral("Entered UPC/Item Number was not found");
    case picking::ScanRefusal::ItemNotInOrder:
        return QStringLiteral("Item was not found in this order");
    // Leaves the switch for the return at the end, which gives the function a result on every
    // path.
    case picking::ScanRefusal::LineConfirmed:
        break;
    }
    return QStringLiteral("Item was found in this order but has already been "
                          "completed/confirmed");
}

// "shipped 3 of 6, confirmed, exception 2": the line as a write leaves it.
QString lineAfter(const picking::ScanLine& line, const picking::LineWrite& write) {
    // A write holds only what it changes, so a missing shipped count falls back to the line's own.
    // A write that only confirms a line at 3 of 6 gives "shipped 3 of 6, confirmed".
    QString text =
        QStringLiteral("shipped %1 of %2")
            .arg(write.shipped.value_or(line.shipped).toString(), line.ordered.toString());
    // Tests whether the flag is part of the write, not its value: a flag set to false reads
    // "unconfirmed", a missing one adds nothing.
    if (write.confirmed)
        text += *write.confirmed ? QStringLiteral(", confirmed") : QStringLiteral(", unconfirmed");
    // A missing code counts as none, so the dereference below is reached only when a code is
    // present.
    if (write.exceptionCode.value_or(picking::exception_code::none) !=
        picking::exception_code::none)
        text += QStringLiteral(", exception %1").arg(*write.exceptionCode);
    return text;
}

// The keypad's caption when a scan asks for its quantity.
QString quantityCaption(const picking::ScanLine& line) {
    return QStringLiteral("Quantity (Ordered: %1)").arg(line.ordered.toString());
}

// "line 7 item 902": an order line as the log names it.
QString lineName(const picking::ScanTargetLine& line) {
    return QStringLiteral("line %1 item %2").arg(line.lineNumber).arg(line.values.itemNumber);
}

// One scan of an entry. Its line in the log, written when it ends, holds
// the code as scanned, the line it went to, the quantity, and what was
// written or the message shown.
class Scan {
public:
    // alert_ takes the sound setting as it is now and keeps it for the whole scan.
    Scan(ScanContext& context, const QString& entry)
        : c_(context), alert_(context.sound, context.state.soundEnabled), entry_(entry),
          logged_(log::picking(), QStringLiteral("scan"), log::orderOf(context.state)) {}

    // Stands in for getItem when the entry is not numeric, so the store is not touched. Unlike the
    // other refusals, it plays no alert.
    void refuseEntry() {
        outcome(QStringLiteral("Invalid UPC Entry"));
        show(ScanOutcome::Refused);
        c_.dialogs.showBox(QStringLiteral("Invalid UPC Entry"), getItemTitle, MessageIcon::Warning);
    }

    // Runs the scan of an entry that passed the check. A failure abandons
    // the scan where it stands: what was written stays written.
    std::optional<Failure> getItem();

    // Receives whatever getItem could not finish: no connection, a failed lookup, a failed
    // decision or a failed write. The log and the panel are set before the box opens.
    void reportFailure(const Failure& failure) {
        outcome(QStringLiteral("Invalid UPC/Item Entry: ") + failure.text());
        show(ScanOutcome::Refused);
        alert_.play();
        c_.dialogs.showBox(QStringLiteral("Invalid UPC/Item Entry") + CRLF + CRLF + failure.text(),
                           getItemTitle, MessageIcon::Critical);
    }

private:
    std::optional<Failure> process(store::Database& db, const picking::ScanTarget& target);
    picking::ScanDecision decide(const picking::ScanTarget& target, picking::ScanAnswers& answers);
    void outcome(const QString& text) {
        logged_.outcome(QStringLiteral("code \"%1\"").arg(entry_) +
                        (line_.isEmpty() ? QString() : u' ' + line_) + QStringLiteral(": ") + text);
    }
    // On the scan panel, before any message the outcome brings.
    void show(ScanOutcome shown) {
        if (c_.screen)
            c_.screen->showScanOutcome(shown);
    }

    ScanContext& c_;
    AlertCue alert_;
    QString entry_;
    QString line_; // the order line the scan went to, once found
    log::StepLog logged_;
};

// The line list's connection, else the session's.
Result<store::Database*> connection(ScanContext& context) {
    if (context.db)
        return context.db;
    return context.session.database();
}

// An empty return does not mean that something was written: a refusal, a cancelled keypad and a
// declined exception return empty too. Only a failure the picker has not yet been told about is
// returned, for scanEntry to pass to reportFailure.
std::optional<Failure> Scan::getItem() {
    const Result<store::Database*> connected = connection(c_);
    if (!connected)
        return connected.failure();
    store::Database& db = **connected;
    const Result<picking::ScanFind> found =
        picking::findScanTarget(db, c_.state.orderNumber, entry_, c_.view);
    if (!found)
        return found.failure();
    // Must be checked before the target is used, since a refused search has no line to process.
    if (found->refusal) {
        outcome(refusalText(*found->refusal));
        show(ScanOutcome::Refused);
        alert_.play();
        c_.dialogs.myMess(refusalText(*found->refusal), MessageTone::Refusal);
        return std::nullopt;
    }
    return process(db, found->target);
}

// Decides the scan, asking the picker each question it comes to; the cue
// sounds before each exception prompt, never before the keypad.
picking::ScanDecision Scan::decide(const picking::ScanTarget& target,
                                   picking::ScanAnswers& answers) {
    const picking::ScanSettings settings{c_.state.scanEachLimit, c_.state.quantityEntryMode,
                                         c_.state.userIsAdmin};
    const picking::ScanLine& line = target.line.values;
    // decideScan starts afresh on each pass with all answers given so far, and each pass adds
    // exactly one. A keypad entry of 8 on a line ordered at 6, for example, can bring the excess
    // question on the second pass and a final decision on the third. The answers must therefore be
    // kept between passes.
    for (;;) {
        picking::ScanDecision decision =
            picking::decideScan(line, target.codeType, settings, answers);
        if (decision.question == picking::ScanQuestion::None)
            return decision;
        // Set before the prompt opens. process clears it at the start of each scan, so it stays
        // set only after a scan that asked something.
        c_.fields.skipScanFocusOnce = true;
        if (decision.question == picking::ScanQuestion::Keypad) {
            // Two levels of optional: the outer one says that the keypad was asked, the inner one
            // is empty when the picker pressed "ESC". process needs both to recognise a cancelled
            // keypad.
            answers.keypad.emplace(c_.dialogs.readKeypad(quantityCaption(line)));
            continue;
        }
        alert_.play();
        // Entry 0 is "Confirm Exception". "Continue Processing" and a prompt closed without a
        // choice both count as declined.
        answers.exceptions << (c_.dialogs.chooseEntry(scanExceptionPrompt(decision.question, line,
                                                                          decision.quantity)) == 0);
    }
}

std::optional<Failure> Scan::process(store::Database& db, const picking::ScanTarget& target) {
    line_ = lineName(target.line);
    c_.fields.skipScanFocusOnce = false;
    picking::ScanAnswers answers;
    const picking::ScanDecision decision = decide(target, answers);
    // Leaves before the write, so a failed decision changes neither the line nor the list.
    if (decision.failure)
        return decision.failure;
    const QString quantity = QStringLiteral("quantity ") + decision.quantity.toString();
    if (decision.write) {
        const Result<void> written =
            store::writeLine(db, c_.state.orderNumber, target.line.rowId, *decision.write);
        if (!written)
            return written.failure();
        // target.line was read before the write, so its confirmed flag is the old state, passed on
        // together with the change.
        c_.fields.lineWritten(c_.state.orderNumber, target.line.confirmed, *decision.write);
        outcome(quantity + QStringLiteral(": ") + lineAfter(target.line.values, *decision.write));
        show(ScanOutcome::Counted);
        if (decision.completionMessage)
            c_.dialogs.myMess(completionText(target.line.values));
    } else if (answers.keypad && !*answers.keypad) {
        // "OK" with nothing typed does not come here: it gives an empty text, which still counts
        // as an answer.
        outcome(QStringLiteral("keypad cancelled: nothing written"));
    } else {
        // Declined before or after the quantity was known.
        outcome((decision.quantity == Decimal() ? QString() : quantity + QStringLiteral(", ")) +
                QStringLiteral("exception not confirmed: nothing written"));
    }
    // Reached by written, cancelled and declined scans alike, and told which it was; a failure has
    // returned before this and leaves the list where it is.
    picking::showScannedLine(c_.view, target.line.rowId, decision.write.has_value(), decision.done);
    return std::nullopt;
}

// Both variants keep the confirming entry at index 0, which manualConfirm tests for. It is also
// the preselected one, unlike in scanExceptionPrompt.
ChoiceRequest manualPrompt(const picking::ScanTargetLine& line) {
    ChoiceRequest request;
    request.title = exceptionTitle;
    request.preselect = 0;
    switch (picking::manualAction(line)) {
    case picking::ManualAction::Reset:
        request.text = QStringList{QStringLiteral("Reset Item"), QStringLiteral("to"),
                                   QStringLiteral("'Unconfirmed'")}
                           .join(CRLF);
        request.entries = {QStringLiteral("Reset This Item"),
                           QStringLiteral("Continue Processing")};
        break;
    case picking::ManualAction::Override:
        // The quantity is the count shipped so far, not the one ordered: a line at 3 of 6 shows
        // "Confirm QTY= 3".
        request.text = QStringList{QStringLiteral("Manual Override"), QString(),
                                   QStringLiteral("Confirm QTY= ") + line.values.shipped.toString()}
                           .join(CRLF);
        request.entries = {QStringLiteral("Confirm Item"), QStringLiteral("Continue Processing")};
        break;
    }
    return request;
}

} // namespace

ChoiceRequest scanExceptionPrompt(picking::ScanQuestion question, const picking::ScanLine& line,
                                  const Decimal& quantity) {
    // Stays empty for None and Keypad, which decide handles without calling this function.
    QStringList status;
    switch (question) {
    case picking::ScanQuestion::PackCodeNotInUnits:
        status = {QStringLiteral("** PACK UPC **"),
                  QStringLiteral("Qty Ordered: ") + line.ordered.toString(),
                  QStringLiteral("IS NOT"), QStringLiteral("Ordered In Units (U)")};
        break;
    case picking::ScanQuestion::UnitsWithoutPackCode:
        status = {QStringLiteral("* Units Ordered (U)*"),
                  QStringLiteral("Qty Ordered: ") + line.ordered.toString() + u' ' +
                      trimBlanks(line.deliveryCode),
                  QString(), QStringLiteral("PACK/UNIT UPC"), QStringLiteral("WAS NOT SCANNED")};
        break;
    case picking::ScanQuestion::CaseExceedsOrder:
        status = {QStringLiteral("** CASE UPC **"),
                  QStringLiteral("Qty Shipped: ") + quantity.toString(), QStringLiteral("EXCEEDS"),
                  QStringLiteral("Qty Ordered: ") + line.ordered.toString()};
        break;
    case picking::ScanQuestion::QuantityExceedsOrder:
        status = {QStringLiteral("Quantity Shipped: ") + quantity.toString() +
                  QStringLiteral(" Exceeds Order Quantity")};
        break;
    case picking::ScanQuestion::None:
    case picking::ScanQuestion::Keypad:
        break;
    }
    ChoiceRequest request;
    request.title = exceptionTitle;
    request.text = status.join(CRLF);
    // decide takes index 0 as confirmed, so this order and the preselected index below must change
    // together with it.
    request.entries = {QStringLiteral("Confirm Exception"), QStringLiteral("Continue Processing")};
    request.preselect = 1;
    return request;
}

QString completionText(const picking::ScanLine& line) {
    return QStringLiteral("ITEM ") + QString::number(line.itemNumber) + CRLF + CRLF +
           QStringLiteral("COMPLETED/CONFIRMED") + CRLF + CRLF + line.description;
}

void scanEntry(ScanContext& context, const QString& text) {
    const picking::EntryCheck check = picking::checkEntry(text);
    if (check == picking::EntryCheck::Empty) {
        context.view.setScanFocus();
        return;
    }
    // Created only after the empty check, so "GO" on an empty box leaves no scan in the log.
    Scan scan(context, text);
    if (check == picking::EntryCheck::NotNumeric)
        return scan.refuseEntry();
    if (auto failure = scan.getItem())
        scan.reportFailure(*failure);
}

void manualConfirm(ScanContext& context) {
    const std::optional<qint64> rowId = context.view.selectedRowId();
    if (!rowId) {
        context.view.setScanFocus();
        return;
    }
    log::StepLog logged(log::picking(), QStringLiteral("manual confirm"),
                        log::orderOf(context.state));
    const Result<store::Database*> db = connection(context);
    // Folds a failed connection and a failed read into one Result, so a single check below handles
    // both. The line comes from the store, not from the list, which may show an older state.
    const Result<std::optional<picking::ScanTargetLine>> line =
        db ? store::lineWithRowId(**db, context.state.orderNumber, *rowId)
           : Result<std::optional<picking::ScanTargetLine>>(db.failure());
    if (!line) {
        logged.outcome(line.failure().text());
        context.dialogs.failureBox(line.failure(), QStringLiteral("Manual Confirm"));
        context.view.setScanFocus();
        return;
    }
    // The read succeeded but found no such row: nothing is asked or written, and no message is
    // shown.
    if (!*line) {
        logged.outcome(QStringLiteral("the selected line is no longer in the order"));
        context.view.setScanFocus();
        return;
    }
    const QString action = picking::manualAction(**line) == picking::ManualAction::Reset
                               ? QStringLiteral("reset")
                               : QStringLiteral("override");
    const QString which = lineName(**line) + QStringLiteral(": ") + action;
    // A prompt closed without a choice also differs from 0 and writes nothing.
    if (context.dialogs.chooseEntry(manualPrompt(**line)) != 0) {
        logged.outcome(which + QStringLiteral(" not confirmed: nothing written"));
        context.view.setScanFocus();
        return;
    }
    // Built from the same line that the prompt described, so the write matches what the picker
    // agreed to.
    const picking::LineWrite write = picking::manualWrite(**line);
    const Result<void> written = store::writeLine(**db, context.state.orderNumber, *rowId, write);
    if (written)
        context.fields.lineWritten(context.state.orderNumber, (*line)->confirmed, write);
    logged.outcome(which + QStringLiteral(": ") +
                   (written ? lineAfter((*line)->values, write) : written.failure().text()));
    if (!written)
        context.dialogs.failureBox(written.failure(), QStringLiteral("Manual Confirm"));
    // Runs after a failed write too, once its box has been shown.
    context.view.refreshOrderData();
    context.view.setScanFocus();
}

} // namespace tarvo
