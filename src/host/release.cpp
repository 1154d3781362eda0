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
Result<QString> claimedNameOfHeldOrder(const QString& hostPath, const QString& appPath,
                                       store::Session& session, qint32 orderNumber) {
    const QString digits = QueueName::orderDigitsFor(orderNumber);
    const auto local =
        listFiles(appPath, QueueName::orderPattern(orderNumber) + QStringLiteral("*.PND"));
    if (!local)
        return local.failure();
    for (const QString& name : *local)
        if (QueueName::orderDigitsOf(name) == digits && name.contains(QStringLiteral("_USER")))
            return name;
    const auto order = claimedOrderInStore(session, orderNumber);
    if (!order)
        return QString();
    const auto pending = listFiles(hostPath + QStringLiteral("PND"), claimedPairPattern(*order));
    if (!pending)
        return pending.failure();
    if (pending->isEmpty())
        return QString();
    return pending->first().chopped(4) + QStringLiteral(".PND");
}

// Whether the held order's return file is in RTN already: a finalize that
// stopped after its copy to the host. Such an order is completed; what is
// left of it in PND goes as the finalize would have deleted it, and nothing
// goes back to the queue, where another picker would pick it again.
Result<bool> completedOnHost(const QString& hostPath, const QString& appPath,
                             const QString& claimed) {
    const QString base = claimed.chopped(4);
    const QString rtnFileName = base + QStringLiteral(".RTN");
    // The delivery note knows of a return file that the host has collected.
    auto returned = returnFileSent(hostPath, appPath, rtnFileName);
    if (returned && !*returned)
        returned = returnFileInRTN(hostPath, rtnFileName);
    if (!returned || !*returned)
        return returned;
    for (const QString& name : {claimed, base + QStringLiteral(".IDX")}) {
        const auto gone = deleteFile(hostPath + QStringLiteral("PND/") + name);
        if (!gone && gone.failure().number != ENOENT)
            return gone.failure();
    }
    return true;
}

} // namespace

Result<bool> returnFileInRTN(const QString& hostPath, const QString& rtnFileName) {
    const auto returned = listFiles(hostPath + QStringLiteral("RTN"), patternText(rtnFileName));
    if (!returned)
        return returned.failure();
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
    const auto claimed = claimedNameOfHeldOrder(hostPath, appPath, session, orderNumber);
    if (!claimed) {
        result.failure = claimed.failure();
        return result;
    }
    result.claimedOrder = *claimed;
    if (claimed->isEmpty()) {
        // Nothing of the claim is left: the caller clears the local order.
        result.status = ReturnStatus::NothingLeft;
        return result;
    }
    const auto completed = completedOnHost(hostPath, appPath, *claimed);
    if (!completed) {
        result.failure = completed.failure();
        return result;
    }
    if (*completed) {
        result.status = ReturnStatus::Finalized;
        return result;
    }
    // Only what the host still holds of this station's claim goes back.
    if (const auto released = releaseClaim(hostPath, appPath, *claimed); !released) {
        result.failure = released.failure();
        return result;
    }
    result.status = ReturnStatus::Returned;
    return result;
}

ReturnedLocations returnedLocations(const QString& hostPath, qint32 orderNumber) {
    ReturnedLocations result;
    const QString rtn = hostPath + QStringLiteral("RTN/");
    const auto names =
        listFiles(rtn, QueueName::orderPattern(orderNumber) + QStringLiteral("*.RTN"));
    if (!names) {
        result.failure = names.failure();
        return result;
    }
    QString location;
    for (const QString& name : *names) {
        const auto bytes = readFile(rtn + name);
        if (!bytes) {
            result.failure = bytes.failure();
            break;
        }
        if (auto recorded = locationOf(*bytes))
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
    if (const auto returns = listFiles(appPath, u"*.RTN")) // unlisted: none to abandon
        for (const QString& name : *returns)
            abandonReturnDelivery(hostPath, appPath, name);
    return deleteLocalFiles(appPath);
}

QList<Failure> deleteLocalFiles(const QString& appPath) {
    forgetClaim(appPath);
    forgetReturnDelivery(appPath);
    QList<Failure> failures;
    for (const char16_t* pattern : {u"*.PND", u"*.IDX", u"*.ORD", u"*.RTN"}) {
        const auto names = listFiles(appPath, pattern);
        if (!names) {
            failures << names.failure();
            continue;
        }
        for (const QString& name : *names)
            if (const auto deleted = deleteFile(appPath + name); !deleted) {
                failures << deleted.failure();
                break;
            }
    }
    return failures;
}

} // namespace tarvo::host
