#include "picking/scan_confirm.h"

#include "core/text.h"
#include "picking/scan_rules.h"
#include "picking/scan_store.h"

namespace tarvo::picking {

namespace {

const QString getItemTitle = QStringLiteral("Tarvo Confirm - Get Item");

class Scan {
public:
    explicit Scan(PickingContext& context)
        : c_(context), alert_(context.sound, context.state.soundEnabled) {}

    // Runs the scan of an entry that passed the check. A failure abandons
    // the scan where it stands: what was written stays written.
    std::optional<Failure> getItem(const QString& entry);

    void reportFailure(const Failure& failure) {
        alert_.play();
        c_.dialogs.messageBox(QStringLiteral("Invalid UPC/Item Entry") + CRLF + CRLF +
                                  failure.text(),
                              getItemTitle, MessageIcon::Critical);
    }

private:
    std::optional<Failure> process(store::Database& db, const ScanTargetLine& line,
                                   qint64 codeType);

    void refuse(const QString& text) {
        alert_.play();
        c_.dialogs.myMess(text);
    }

    PickingContext& c_;
    AlertCue alert_;
};

// The context's connection, or one of the operation's own.
store::Database* connection(PickingContext& context, std::optional<store::Database>& own,
                            Failure& failure) {
    if (context.db)
        return context.db;
    auto opened = store::Database::open(context.state.dbPath, &failure);
    if (!opened)
        return nullptr;
    own.emplace(std::move(*opened));
    return &*own;
}

std::optional<Failure> Scan::getItem(const QString& entry) {
    Failure failure;
    std::optional<store::Database> own;
    store::Database* db = connection(c_, own, failure);
    if (!db)
        return failure;
    const qint32 order = c_.state.orderNumber;
    const Lookup<ScanItem> item = findScanItem(*db, order, entry);
    if (item.failure)
        return item.failure;
    if (!item.found) {
        refuse(QStringLiteral("Entered UPC/Item Number was not found"));
        return std::nullopt;
    }
    const qint64 itemNumber = item.found->itemNumber;
    const Lookup<ScanTargetLine> line = findScanLine(*db, order, itemNumber);
    if (line.failure)
        return line.failure;
    if (!line.found) {
        refuse(QStringLiteral("Item was not found in this order"));
        return std::nullopt;
    }
    if (line.found->confirmed) {
        refuse(QStringLiteral("Item was found in this order but has already been "
                              "completed/confirmed"));
        return std::nullopt;
    }
    // The list shows the item where it can; the line confirmed is still the
    // one found above.
    if (c_.view.shownItemNumber() != itemNumber) {
        if (c_.view.moveToItem(itemNumber))
            c_.view.setCurrentSelection();
        c_.view.showDetail();
    }
    return process(*db, *line.found, item.found->codeType);
}

std::optional<Failure> Scan::process(store::Database& db, const ScanTargetLine& line,
                                     qint64 codeType) {
    c_.fields.skipScanFocusOnce = false;
    const ScanSettings settings{c_.state.scanEachLimit, c_.state.quantityEntryMode,
                                c_.state.userIsAdmin};
    const ScanDecision decision = decideScan(line.values, codeType, settings, c_.dialogs, alert_);
    if (decision.skipScanFocusOnce)
        c_.fields.skipScanFocusOnce = true;
    if (decision.failure)
        return decision.failure;
    if (decision.write) {
        Failure failure;
        if (!writeLine(db, c_.state.orderNumber, line.rowId, *decision.write, &failure))
            return failure;
        if (decision.completionMessage)
            c_.dialogs.myMess(completionText(line.values));
        c_.view.confirmReset();
        c_.view.refreshOrderData();
    }
    c_.view.clearScanEntry();
    // After a partial count or a declined prompt the list stands on the line
    // just scanned, when the filters show it.
    if (!decision.done) {
        if (c_.view.moveToRow(line.rowId))
            c_.view.setCurrentSelection();
        else
            c_.view.refreshOrderData();
    }
    c_.view.showDetail();
    return std::nullopt;
}

ChoiceRequest manualPrompt(const ScanTargetLine& line) {
    ChoiceRequest request;
    request.title = QStringLiteral("Tarvo Exception");
    request.preselect = 0;
    if (line.confirmed) {
        request.text = QStringList{QStringLiteral("Reset Item"), QStringLiteral("to"),
                                   QStringLiteral("'Unconfirmed'")}
                           .join(CRLF);
        request.entries = {QStringLiteral("Reset This Item"),
                           QStringLiteral("Continue Processing")};
    } else {
        request.text = QStringList{QStringLiteral("Manual Override"), QString(),
                                   QStringLiteral("Confirm QTY= ") + line.values.shipped.toString()}
                           .join(CRLF);
        request.entries = {QStringLiteral("Confirm Item"), QStringLiteral("Continue Processing")};
    }
    return request;
}

// A reset line is open with nothing counted; an override confirms the count
// as it stands.
LineWrite manualWrite(const ScanTargetLine& line) {
    if (line.confirmed)
        return {Decimal(0), false, exception_code::none};
    return {std::nullopt, true, exception_code::forced};
}

} // namespace

void scanEntry(PickingContext& context, const QString& text) {
    switch (checkEntry(text)) {
    case EntryCheck::Empty:
        context.view.setScanFocus();
        return;
    case EntryCheck::NotNumeric:
        context.dialogs.messageBox(QStringLiteral("Invalid UPC Entry"), getItemTitle,
                                   MessageIcon::Warning);
        return;
    case EntryCheck::Ready:
        break;
    }
    Scan scan(context);
    if (auto failure = scan.getItem(text))
        scan.reportFailure(*failure);
}

void manualConfirm(PickingContext& context) {
    const std::optional<qint64> rowId = context.view.selectedRowId();
    if (!rowId) {
        context.view.setScanFocus();
        return;
    }
    Failure failure;
    std::optional<store::Database> own;
    store::Database* db = connection(context, own, failure);
    const Lookup<ScanTargetLine> line =
        db ? readLine(*db, context.state.orderNumber, *rowId) : Lookup<ScanTargetLine>{{}, failure};
    if (line.failure) {
        context.dialogs.failureBox(*line.failure, QStringLiteral("Manual Confirm"));
        context.view.setScanFocus();
        return;
    }
    if (!line.found || context.dialogs.choose(manualPrompt(*line.found)) != 0) {
        context.view.setScanFocus();
        return;
    }
    if (!writeLine(*db, context.state.orderNumber, *rowId, manualWrite(*line.found), &failure))
        context.dialogs.failureBox(failure, QStringLiteral("Manual Confirm"));
    context.view.refreshOrderData();
    context.view.setScanFocus();
}

} // namespace tarvo::picking
