#include "host/release.h"

#include "host/claim.h"
#include "host/codepage.h"
#include "host/file_pattern.h"
#include "host/host_files.h"
#include "host/queue.h"
#include "host/return_delivery.h"
#include "store/database.h"
#include "store/order_tables.h"
#include "store/session.h"

namespace tarvo::host {

namespace {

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

std::optional<ClaimedOrder> claimedOrderInStore(store::Session& session, qint32 orderNumber) {
    const Result<store::Database*> db = session.database();
    const auto header = db ? store::claimedHeader(**db, orderNumber) : std::nullopt;
    if (!header)
        return std::nullopt;
    return ClaimedOrder{orderNumber, header->partNumber, header->partCount, header->pickArea,
                        header->userNumber};
}

QString claimedPairPattern(const ClaimedOrder& order) {
    return QueueName::claimedPairPattern(order.orderNumber, order.partNumber, order.partCount,
                                         order.pickArea, order.userNumber);
}

namespace {

// The name the held order was claimed under: its copy in the program
// folder, whoever signed on since; else what PND holds for the order and
// the user the store names. Empty when neither has it.
std::optional<QString> claimedNameOfHeldOrder(const QString& hostPath, const QString& appPath,
                                              store::Session& session, qint32 orderNumber,
                                              Failure* failure) {
    const QString digits = QueueName::orderDigitsFor(orderNumber);
    const auto local =
        listFiles(appPath, QueueName::orderPattern(orderNumber) + QStringLiteral("*.PND"), failure);
    if (!local)
        return std::nullopt;
    for (const QString& name : *local)
        if (QueueName::orderDigitsOf(name) == digits && name.contains(QStringLiteral("_USER")))
            return name;
    const auto order = claimedOrderInStore(session, orderNumber);
    if (!order)
        return QString();
    const auto pending =
        listFiles(hostPath + QStringLiteral("PND"), claimedPairPattern(*order), failure);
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
std::optional<bool> completedOnHost(const QString& hostPath, const QString& appPath,
                                    const QString& claimed, Failure* failure) {
    const QString base = claimed.chopped(4);
    const QString rtnFileName = base + QStringLiteral(".RTN");
    // The delivery note knows of a return file that the host has collected.
    auto returned = returnFileSent(hostPath, appPath, rtnFileName, failure);
    if (returned && !*returned)
        returned = returnFileInRTN(hostPath, rtnFileName, failure);
    if (!returned || !*returned)
        return returned;
    for (const QString& name : {claimed, base + QStringLiteral(".IDX")}) {
        Failure gone;
        if (!deleteFile(hostPath + QStringLiteral("PND/") + name, &gone) && gone.number != ENOENT) {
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

OrderReturn returnOrderToQueue(const QString& hostPath, const QString& appPath,
                               store::Session& session, qint32 orderNumber) {
    OrderReturn result;
    if (const auto reachable = checkHost(hostPath); !reachable) {
        result.status = ReturnStatus::HostUnavailable;
        result.failure = reachable.failure();
        return result;
    }
    const auto claimed =
        claimedNameOfHeldOrder(hostPath, appPath, session, orderNumber, &result.failure);
    const auto completed = claimed && !claimed->isEmpty()
                               ? completedOnHost(hostPath, appPath, *claimed, &result.failure)
                               : std::optional<bool>(false);
    result.claimedOrder = claimed.value_or(QString());
    if (completed && *completed) {
        result.status = ReturnStatus::Finalized;
        return result;
    }
    // Only what the host still holds of this station's claim goes back; a
    // claim with nothing left leaves the caller to clear the local order.
    if (!claimed || !completed ||
        (!claimed->isEmpty() && !releaseClaim(hostPath, appPath, *claimed, &result.failure))) {
        result.status = ReturnStatus::Failed;
        return result;
    }
    result.status = claimed->isEmpty() ? ReturnStatus::NothingLeft : ReturnStatus::Returned;
    return result;
}

ReturnedLocations returnedLocations(const QString& hostPath, qint32 orderNumber) {
    ReturnedLocations result;
    const QString rtn = hostPath + QStringLiteral("RTN/");
    Failure failure;
    const auto names =
        listFiles(rtn, QueueName::orderPattern(orderNumber) + QStringLiteral("*.RTN"), &failure);
    if (!names) {
        result.failure = failure;
        return result;
    }
    QString location;
    for (const QString& name : *names) {
        QByteArray bytes;
        if (!readFile(rtn + name, bytes, &failure)) {
            result.failure = failure;
            break;
        }
        if (auto recorded = locationOf(bytes))
            location = *recorded;
        if (!location.isEmpty())
            result.offers << location;
    }
    return result;
}

QList<Failure> clearOrder(store::Session& session, const QString& hostPath,
                          const QString& appPath) {
    const Result<store::Database*> db = session.database();
    const Result<void> cleared = db ? store::clearOrderTables(**db) : Result<void>(db.failure());
    if (!cleared) {
        // The order is still held: its working files stay with it.
        return {cleared.failure()};
    }
    // A send of the return file cut off by a stop left its temporary in
    // RTN; the order no longer being here, no later send will take it away.
    if (const auto returns = listFiles(appPath, u"*.RTN"))
        for (const QString& name : *returns)
            abandonReturnDelivery(hostPath, appPath, name);
    return deleteLocalFiles(appPath);
}

QList<Failure> deleteLocalFiles(const QString& appPath) {
    forgetClaim(appPath);
    forgetReturnDelivery(appPath);
    QList<Failure> failures;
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
            failures << failure;
    }
    return failures;
}

} // namespace tarvo::host
