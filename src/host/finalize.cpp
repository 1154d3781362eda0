#include "host/finalize.h"

#include "host/file_pattern.h"
#include "host/host_files.h"
#include "host/queue.h"
#include "host/queue_name.h"
#include "host/release.h"
#include "host/return_delivery.h"
#include "host/return_file.h"
#include "store/database.h"
#include "store/order_tables.h"
#include "store/session.h"

#include <QFileInfo>
#include <QTime>

#include <cerrno>

namespace tarvo::host {

Result<void> writeReturnFile(store::Session& session, const FinalizeOrder& order,
                             const QString& pendingFileName, const QString& rtnFileName) {
    const auto header = readFirstLine(order.appPath + pendingFileName);
    if (!header)
        return header.failure();
    const Result<store::Database*> opened = session.database();
    if (!opened)
        return opened.failure();
    store::Database* db = *opened;
    if (auto begun = db->transaction(); !begun)
        return begun;
    const store::FinalizeStamp stamp{QTime::currentTime().toString(QStringLiteral("HH:mm:ss")),
                                     order.userNumber, order.bundles, order.location};
    Result<QByteArray> bytes = Failure{};
    if (Result<void> stamped = store::stampFinalized(*db, order.orderNumber, stamp); !stamped)
        bytes = stamped.failure();
    else
        bytes = buildReturnFile(*db, order.orderNumber, *header);
    if (bytes) {
        if (Result<void> committed = db->commit(); !committed)
            bytes = committed.failure();
    }
    if (!bytes) {
        db->rollback();
        return bytes.failure();
    }
    // The return file's name keeps the bytes of its order's names.
    return writeFileAtomically(order.appPath + rtnFileName, *bytes,
                               order.appPath + pendingFileName);
}

namespace {

// How far an earlier finalize of this order got.
enum class Delivered {
    No,        // the return file has not reached RTN; the claim is in PND
    Yes,       // it reached RTN (the host may have collected it since)
    ClaimGone, // neither: the claim has left PND, so the order is no longer this station's
};

// The delivery note tells whether the return file reached RTN, even when
// the host has collected it since. Without one (a station of an earlier
// version), pending files gone from PND with this station's return file in
// RTN count as delivered. Pending files gone without either: another
// station or the host took the claim, and a return file now would be a
// second one of the order part. The failure when a folder cannot be read.
Result<Delivered> deliveredEarlier(const FinalizeOrder& order, const QString& pendingFileName,
                                   const QString& rtnFileName) {
    const QString& hostPath = order.hostPath;
    const auto sent = returnFileSent(hostPath, order.appPath, rtnFileName);
    if (!sent)
        return sent.failure();
    if (*sent)
        return Delivered::Yes;
    const auto pending =
        listFiles(hostPath + QStringLiteral("PND"),
                  patternText(pendingFileName) + u';' +
                      patternText(pendingFileName.chopped(4) + QStringLiteral(".IDX")));
    if (!pending)
        return pending.failure();
    if (!pending->isEmpty())
        return Delivered::No;
    const auto returned = returnFileInRTN(hostPath, rtnFileName);
    if (!returned)
        return returned.failure();
    return *returned ? Delivered::Yes : Delivered::ClaimGone;
}

// The claimed pair in PND. A file already gone was deleted by a finalize
// that stopped after it: the claim was checked to be this station's just
// before. Gone with its folder, it is the host that went away.
bool deleteClaimOnHost(const QString& hostPath, const QString& pendingFileName, Finalize& result) {
    const QString pnd = hostPath + QStringLiteral("PND/");
    const QPair<QString, QString> files[] = {
        {pendingFileName, QStringLiteral("PND")},
        {pendingFileName.chopped(4) + QStringLiteral(".IDX"), QStringLiteral("IDX")}};
    for (const auto& [name, which] : files) {
        const auto deleted = deleteFile(pnd + name);
        if (!deleted && (deleted.failure().number != ENOENT || !QFileInfo(pnd).isDir())) {
            result.status = FinalizeStatus::DeleteFailed;
            result.step = which;
            result.failure = deleted.failure();
            return false;
        }
    }
    return true;
}

} // namespace

Finalize finalizeOnHost(store::Session& session, const FinalizeOrder& order) {
    Finalize result;
    auto stop = [&result](FinalizeStatus status, const Failure& failure = {}) {
        result.status = status;
        result.failure = failure;
        return result;
    };
    if (const auto reachable = checkHost(order.hostPath); !reachable)
        return stop(FinalizeStatus::HostUnavailable, reachable.failure());

    // The pending file of exactly this order and pick area.
    const QString orderDigits = QueueName::orderDigitsFor(order.orderNumber);
    const auto pending =
        listFiles(order.appPath, QueueName::orderPattern(order.orderNumber) +
                                     QStringLiteral("????.?????????.") +
                                     patternText(order.pickArea) + QStringLiteral("_USER*.PND"));
    if (!pending || pending->isEmpty())
        return stop(FinalizeStatus::NoPendingFiles);
    for (const QString& name : *pending)
        if (QueueName::orderDigitsOf(name) == orderDigits) {
            result.pendingFile = name;
            break;
        }
    if (result.pendingFile.isEmpty())
        return stop(FinalizeStatus::PendingNotFound);
    result.rtnFile = result.pendingFile.chopped(4) + QStringLiteral(".RTN");

    const auto delivered = deliveredEarlier(order, result.pendingFile, result.rtnFile);
    if (!delivered)
        return stop(FinalizeStatus::CheckFailed, delivered.failure());
    if (*delivered == Delivered::ClaimGone)
        return stop(FinalizeStatus::ClaimGone);
    result.deliveredBefore = *delivered == Delivered::Yes;
    if (result.deliveredBefore)
        log::event(log::host(), QStringLiteral("finalize"),
                   result.rtnFile + QStringLiteral(" reached RTN before a stop"), order.logged);
    else {
        if (const auto written =
                writeReturnFile(session, order, result.pendingFile, result.rtnFile);
            !written)
            return stop(FinalizeStatus::WriteFailed, written.failure());
        if (const auto sent = sendReturnFile(order.hostPath, order.appPath, result.rtnFile); !sent)
            return stop(FinalizeStatus::CopyFailed, sent.failure());
        // Said the moment it is true: a stop after this point leaves a
        // finished order, whatever the rest of the finalize gets to.
        log::event(log::host(), QStringLiteral("finalize"),
                   result.rtnFile + QStringLiteral(" reached RTN"), order.logged);
    }
    if (!deleteClaimOnHost(order.hostPath, result.pendingFile, result))
        return result;
    result.status = FinalizeStatus::Completed;
    return result;
}

std::optional<StepFailure> deleteOrderWorkingFiles(const QString& appPath, qint32 orderNumber) {
    // A listing that fails deletes nothing and is not reported.
    const auto names =
        listFiles(appPath, QueueName::orderPattern(orderNumber) + QStringLiteral("*.*"));
    for (const QString& name : names.valueOr(QStringList())) {
        if (const auto deleted = deleteFile(appPath + name); !deleted)
            return StepFailure{name, deleted.failure()};
    }
    return std::nullopt;
}

} // namespace tarvo::host
