#include "station/scan_step.h"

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
    case picking::ScanRefusal::LineConfirmed:
        break;
    }
    return QStringLiteral("Item was found in this order but has already been "
                          "completed/confirmed");
}

class Scan {
public:
    explicit Scan(ScanContext& context)
        : c_(context), alert_(context.sound, context.state.soundEnabled) {}

    // Runs the scan of an entry that passed the check. A failure abandons
    // the scan where it stands: what was written stays written.
    std::optional<Failure> getItem(const QString& entry);

    void reportFailure(const Failure& failure) {
        alert_.play();
        c_.dialogs.showBox(QStringLiteral("Invalid UPC/Item Entry") + CRLF + CRLF + failure.text(),
                           getItemTitle, MessageIcon::Critical);
    }

private:
    std::optional<Failure> process(store::Database& db, const picking::ScanTarget& target);
    picking::ScanDecision decide(const picking::ScanTarget& target);

    ScanContext& c_;
    AlertCue alert_;
};

// The line list's connection, else the session's.
Result<store::Database*> connection(ScanContext& context) {
    if (context.db)
        return context.db;
    return context.session.database();
}

std::optional<Failure> Scan::getItem(const QString& entry) {
    const Result<store::Database*> connected = connection(c_);
    if (!connected)
        return connected.failure();
    store::Database& db = **connected;
    const Result<picking::ScanFind> found =
        picking::findScanTarget(db, c_.state.orderNumber, entry, c_.view);
    if (!found)
        return found.failure();
    if (found->refusal) {
        alert_.play();
        c_.dialogs.myMess(refusalText(*found->refusal));
        return std::nullopt;
    }
    return process(db, found->target);
}

// Decides the scan, asking the picker each question it comes to; the cue
// sounds before each exception prompt, never before the keypad.
picking::ScanDecision Scan::decide(const picking::ScanTarget& target) {
    const picking::ScanSettings settings{c_.state.scanEachLimit, c_.state.quantityEntryMode,
                                         c_.state.userIsAdmin};
    const picking::ScanLine& line = target.line.values;
    picking::ScanAnswers answers;
    for (;;) {
        picking::ScanDecision decision =
            picking::decideScan(line, target.codeType, settings, answers);
        if (decision.question == picking::ScanQuestion::None)
            return decision;
        c_.fields.skipScanFocusOnce = true;
        if (decision.question == picking::ScanQuestion::Keypad) {
            answers.keypad.emplace(c_.dialogs.readKeypad());
            continue;
        }
        alert_.play();
        answers.exceptions << (c_.dialogs.chooseEntry(scanExceptionPrompt(decision.question, line,
                                                                          decision.quantity)) == 0);
    }
}

std::optional<Failure> Scan::process(store::Database& db, const picking::ScanTarget& target) {
    c_.fields.skipScanFocusOnce = false;
    const picking::ScanDecision decision = decide(target);
    if (decision.failure)
        return decision.failure;
    if (decision.write) {
        const Result<void> written =
            store::writeLine(db, c_.state.orderNumber, target.line.rowId, *decision.write);
        if (!written)
            return written.failure();
        if (decision.completionMessage)
            c_.dialogs.myMess(completionText(target.line.values));
    }
    picking::showScannedLine(c_.view, target.line.rowId, decision.write.has_value(), decision.done);
    return std::nullopt;
}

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
    request.entries = {QStringLiteral("Confirm Exception"), QStringLiteral("Continue Processing")};
    request.preselect = 1;
    return request;
}

QString completionText(const picking::ScanLine& line) {
    return QStringLiteral("ITEM ") + QString::number(line.itemNumber) + CRLF + CRLF +
           QStringLiteral("COMPLETED/CONFIRMED") + CRLF + CRLF + line.description;
}

void scanEntry(ScanContext& context, const QString& text) {
    switch (picking::checkEntry(text)) {
    case picking::EntryCheck::Empty:
        context.view.setScanFocus();
        return;
    case picking::EntryCheck::NotNumeric:
        context.dialogs.showBox(QStringLiteral("Invalid UPC Entry"), getItemTitle,
                                MessageIcon::Warning);
        return;
    case picking::EntryCheck::Ready:
        break;
    }
    Scan scan(context);
    if (auto failure = scan.getItem(text))
        scan.reportFailure(*failure);
}

void manualConfirm(ScanContext& context) {
    const std::optional<qint64> rowId = context.view.selectedRowId();
    if (!rowId) {
        context.view.setScanFocus();
        return;
    }
    const Result<store::Database*> db = connection(context);
    const Result<std::optional<picking::ScanTargetLine>> line =
        db ? store::lineWithRowId(**db, context.state.orderNumber, *rowId)
           : Result<std::optional<picking::ScanTargetLine>>(db.failure());
    if (!line) {
        context.dialogs.failureBox(line.failure(), QStringLiteral("Manual Confirm"));
        context.view.setScanFocus();
        return;
    }
    if (!*line || context.dialogs.chooseEntry(manualPrompt(**line)) != 0) {
        context.view.setScanFocus();
        return;
    }
    const Result<void> written =
        store::writeLine(**db, context.state.orderNumber, *rowId, picking::manualWrite(**line));
    if (!written)
        context.dialogs.failureBox(written.failure(), QStringLiteral("Manual Confirm"));
    context.view.refreshOrderData();
    context.view.setScanFocus();
}

} // namespace tarvo
