#include "host/release.h"

#include "core/station_log.h"
#include "core/text.h"
#include "host/claim.h"
#include "host/codepage.h"
#include "host/file_pattern.h"
#include "host/host_files.h"
#include "host/queue.h"
#include "host/return_delivery.h"
#include "store/database.h"

namespace tarvo::host {

namespace {

const QString returnTitle = QStringLiteral("Return Order");
const QString clearTitle = QStringLiteral("Clear Order");

// The "LOC" line of a return file: its text when longer than the bare mark.
std::optional<QString> locationOf(const QByteArray& bytes) {
    std::optional<QString> location;
    for (const QByteArray& line : bytes.split('\n')) {
        const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
        for (const QByteArray& part : text.split('\r'))
            if (part.size() > 3 && part.startsWith("LOC"))
                location = decode1252(part.mid(3));
    }
    return location;
}

} // namespace

std::optional<ClaimedOrder> claimedOrderInStore(const QString& dbPath, qint32 orderNumber) {
    auto db = store::Database::open(dbPath);
    auto rows = db ? db->select(QStringLiteral("SELECT FileCount, FileCountTotal, PickArea, "
                                               "User_Number01 FROM Order_Header "
                                               "WHERE Order_Number=? LIMIT 1"),
                                {orderNumber})
                   : std::nullopt;
    if (!rows || rows->empty())
        return std::nullopt;
    const QSqlRecord& row = rows->front();
    return ClaimedOrder{orderNumber, row.value(0).toInt(), row.value(1).toInt(),
                        row.value(2).toString(), row.value(3).toInt()};
}

QString claimedPairPattern(const ClaimedOrder& order) {
    return QStringLiteral("?????.????.??????????.") + zeroPad(order.orderNumber, 6) +
           zeroPad(order.partNumber, 2) + zeroPad(order.partCount, 2) +
           QStringLiteral(".?????????.") + patternText(order.pickArea) + QStringLiteral("_USER") +
           zeroPad(order.userNumber, 5) + QStringLiteral(".*");
}

namespace {

// The name the held order was claimed under: its copy in the program
// folder, whoever signed on since; else what PND holds for the order and
// the user the store names. Empty when neither has it.
std::optional<QString> claimedNameOfHeldOrder(const StationState& state, Failure* failure) {
    const QString digits = zeroPad(state.orderNumber, 6);
    const auto local = listFiles(
        state.appPath, QStringLiteral("?????.????.??????????.") + digits + QStringLiteral("*.PND"),
        failure);
    if (!local)
        return std::nullopt;
    for (const QString& name : *local)
        if (name.mid(22, 6) == digits && name.contains(QStringLiteral("_USER")))
            return name;
    const auto order = claimedOrderInStore(state.dbPath, state.orderNumber);
    if (!order)
        return QString();
    const auto pending =
        listFiles(state.hostPath + QStringLiteral("PND"), claimedPairPattern(*order), failure);
    if (!pending)
        return std::nullopt;
    if (pending->isEmpty())
        return QString();
    return pending->first().chopped(4) + QStringLiteral(".PND");
}

// Whether the held order's return file is in RTN already: a finalize that
// stopped after its copy to the host. Such an order is completed; what is
// left of it in PND goes as the finalize would have deleted it, and nothing
// goes back to the queue, where another picker would pick it again.
std::optional<bool> completedOnHost(const StationState& state, const QString& claimed,
                                    Failure* failure) {
    const QString base = claimed.chopped(4);
    const QString rtnFileName = base + QStringLiteral(".RTN");
    // The delivery note knows of a return file that the host has collected.
    auto returned = returnFileSent(state.hostPath, state.appPath, rtnFileName, failure);
    if (returned && !*returned)
        returned = returnFileInRTN(state.hostPath, rtnFileName, failure);
    if (!returned || !*returned)
        return returned;
    for (const QString& name : {claimed, base + QStringLiteral(".IDX")}) {
        Failure gone;
        if (!deleteFile(state.hostPath + QStringLiteral("PND/") + name, &gone) &&
            gone.number != ENOENT) {
            *failure = gone;
            return std::nullopt;
        }
    }
    return true;
}

} // namespace

std::optional<bool> returnFileInRTN(const QString& hostPath, const QString& rtnFileName,
                                    Failure* failure) {
    const auto returned =
        listFiles(hostPath + QStringLiteral("RTN"), patternText(rtnFileName), failure);
    if (!returned)
        return std::nullopt;
    return !returned->isEmpty();
}

void ReturnOrderFile(const StationState& state, MainFields& fields, Dialogs& dialogs) {
    log::StepLog logged(log::host(), QStringLiteral("release"), log::OrderRef::of(state));
    fields.hostAvailable = true;
    final_CheckHostStatus(state.hostPath, fields, dialogs);
    if (!fields.hostAvailable)
        return logged.outcome(QStringLiteral("host unavailable"));
    Failure failure;
    const auto claimed = claimedNameOfHeldOrder(state, &failure);
    const auto completed = claimed && !claimed->isEmpty()
                               ? completedOnHost(state, *claimed, &failure)
                               : std::optional<bool>(false);
    if (completed && *completed) {
        logged.outcome(*claimed + QStringLiteral(" was finalized: not back in the queue"));
        dialogs.showMessage(QStringLiteral("This order was finalized: its return file is on the "
                                           "host. It does not go back to the queue.") +
                                CRLF + CRLF + *claimed,
                            returnTitle);
        return;
    }
    // Only what the host still holds of this station's claim goes back; a
    // claim with nothing left leaves the caller to clear the local order.
    if (!claimed || !completed ||
        (!claimed->isEmpty() && !releaseClaim(state.hostPath, state.appPath, *claimed, &failure))) {
        logged.outcome(QStringLiteral("failed: ") + failure.text());
        fields.hostAvailable = false;
        dialogs.messageBox(failure.text(), returnTitle, MessageIcon::Critical);
        return;
    }
    logged.outcome(claimed->isEmpty() ? QStringLiteral("nothing of the claim left on the host")
                                      : *claimed + QStringLiteral(" back in the queue"));
}

void getReturnedStatus(StationState& state, MainFields& fields, Dialogs& dialogs) {
    fields.hostAvailable = true;
    final_CheckHostStatus(state.hostPath, fields, dialogs);
    if (!fields.hostAvailable)
        return;
    state.returnedLocation.clear();
    const QString rtn = state.hostPath + QStringLiteral("RTN/");
    Failure failure;
    auto names = listFiles(rtn,
                           QStringLiteral("?????.????.??????????.") +
                               zeroPad(state.orderNumber, 6) + QStringLiteral("*.RTN"),
                           &failure);
    for (const QString& name : names.value_or(QStringList())) {
        QByteArray bytes;
        if (!readFile(rtn + name, bytes, &failure)) {
            names.reset();
            break;
        }
        if (auto location = locationOf(bytes))
            state.returnedLocation = *location;
        if (state.returnedLocation.isEmpty())
            continue;
        ChoiceRequest request;
        request.title = QStringLiteral("FINALIZE ORDER");
        request.text = QStringLiteral("Part of this order has been completed") + CRLF + CRLF +
                       QStringLiteral("Location = ") + state.returnedLocation + CRLF + CRLF +
                       QStringLiteral("OK to load this location ?");
        request.entries = {QStringLiteral("Use This Location"), QStringLiteral("Continue")};
        request.preselect = 0;
        if (dialogs.choose(request) == 0) {
            state.orderLocation = state.returnedLocation;
            return;
        }
    }
    if (!names)
        dialogs.showMessage(QStringLiteral("List RTN Orders Error") + CRLF + CRLF +
                                failure.description,
                            QStringLiteral("List RTN Orders"));
}

void clearOrder(const StationState& state, Dialogs& dialogs) {
    Failure failure;
    auto db = store::Database::open(state.dbPath, &failure);
    bool cleared = db && db->transaction(&failure);
    for (const char* table : {"Order_Detail", "UPC", "Order_Header"})
        cleared = cleared &&
                  db->exec(QStringLiteral("DELETE FROM ") + QLatin1String(table), {}, &failure);
    cleared = cleared && db->commit(&failure);
    if (!cleared) {
        if (db)
            db->rollback();
        // The order is still held: its working files stay with it.
        dialogs.messageBox(failure.text(), clearTitle, MessageIcon::Critical);
        return;
    }
    // A send of the return file cut off by a stop left its temporary in
    // RTN; the order no longer being here, no later send will take it away.
    if (const auto returns = listFiles(state.appPath, u"*.RTN"))
        for (const QString& name : *returns)
            abandonReturnDelivery(state.hostPath, state.appPath, name);
    deleteLocalFiles(state.appPath, dialogs);
}

void deleteLocalFiles(const QString& appPath, Dialogs& dialogs) {
    forgetClaim(appPath);
    forgetReturnDelivery(appPath);
    for (const char16_t* pattern : {u"*.PND", u"*.IDX", u"*.ORD", u"*.RTN"}) {
        Failure failure;
        bool deleted = false;
        if (auto names = listFiles(appPath, pattern, &failure)) {
            deleted = true;
            for (const QString& name : *names)
                if (!(deleted = deleteFile(appPath + name, &failure)))
                    break;
        }
        if (!deleted)
            dialogs.messageBox(failure.text(), clearTitle, MessageIcon::Critical);
    }
}

} // namespace tarvo::host
