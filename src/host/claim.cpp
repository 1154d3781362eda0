#include "claim.h"

#include "host_files.h"
#include "queue.h"

#include <QFileInfo>

#include <cerrno>

namespace tarvo::host {

namespace {

QString userSuffix(qint32 userNumber) {
    return QStringLiteral("_USER") + zeroPad(userNumber, 5);
}

QString baseOf(const QString& orderFile) {
    return orderFile.left(orderFile.size() - 4);
}

Claim failed(const QString& step, const Failure& failure, bool restored) {
    Claim claim;
    claim.status = ClaimStatus::Failed;
    claim.step = step;
    claim.failure = failure;
    claim.restored = restored;
    return claim;
}

// One file of a claimed pair back to its queue name in OUT.
bool returnFile(const QString& hostPath, const QString& appPath, const QString& claimedName,
                const QString& queueName, Failure* failure) {
    const QString out = hostPath + QStringLiteral("OUT/");
    const QString pnd = hostPath + QStringLiteral("PND/");
    const QString target = out + queueName;
    if (QFileInfo::exists(out + claimedName)) {
        if (!QFileInfo::exists(target))
            return renameNoReplace(out + claimedName, target, failure);
        return deleteFile(out + claimedName, failure);
    }
    for (const QString& copy : {pnd + claimedName, appPath + claimedName}) {
        if (QFileInfo::exists(copy))
            return copyFileAtomically(copy, target, failure);
    }
    if (QFileInfo::exists(target))
        return true;
    if (failure)
        *failure = systemFailure(ENOENT, pnd + claimedName);
    return false;
}

} // namespace

QString claimedOrderName(const QString& orderFile, qint32 userNumber) {
    return baseOf(orderFile) + userSuffix(userNumber) + QStringLiteral(".PND");
}

QString claimedIndexName(const QString& orderFile, qint32 userNumber) {
    return baseOf(orderFile) + userSuffix(userNumber) + QStringLiteral(".IDX");
}

Claim claimOrderFiles(const QString& hostPath, const QString& appPath, const QString& orderFile,
                      qint32 userNumber) {
    const QString out = hostPath + QStringLiteral("OUT/");
    const QString pnd = hostPath + QStringLiteral("PND/");
    const QString indexFile = baseOf(orderFile) + QStringLiteral(".IDX");
    const QString pndName = claimedOrderName(orderFile, userNumber);
    const QString idxName = claimedIndexName(orderFile, userNumber);

    Failure failure;
    if (!renameNoReplace(out + orderFile, out + pndName, &failure)) {
        if (!QFileInfo::exists(out + orderFile)) {
            Claim claim;
            claim.status = ClaimStatus::TakenElsewhere;
            claim.failure = failure;
            return claim;
        }
        return failed(QStringLiteral("Rename"), failure, true);
    }
    if (!renameNoReplace(out + indexFile, out + idxName, &failure)) {
        const bool restored = renameNoReplace(out + pndName, out + orderFile);
        return failed(QStringLiteral("Rename"), failure, restored);
    }

    Claim claim;
    claim.localOrderFile = appPath + pndName;
    claim.localIndexFile = appPath + idxName;
    const QPair<QString, QString> copies[] = {{out + pndName, claim.localOrderFile},
                                              {out + idxName, claim.localIndexFile},
                                              {out + pndName, pnd + pndName},
                                              {out + idxName, pnd + idxName}};
    for (const auto& [source, target] : copies) {
        if (!copyFileAtomically(source, target, &failure)) {
            const bool restored = returnClaimToQueue(hostPath, appPath, pndName);
            deleteFile(claim.localOrderFile);
            deleteFile(claim.localIndexFile);
            return failed(QStringLiteral("Copy"), failure, restored);
        }
    }
    for (const QString& claimed : {out + pndName, out + idxName}) {
        if (!deleteFile(claimed, &failure)) {
            const bool restored = returnClaimToQueue(hostPath, appPath, pndName);
            deleteFile(claim.localOrderFile);
            deleteFile(claim.localIndexFile);
            return failed(QStringLiteral("Delete"), failure, restored);
        }
    }
    claim.status = ClaimStatus::Claimed;
    return claim;
}

bool returnClaimToQueue(const QString& hostPath, const QString& appPath,
                        const QString& claimedOrder, Failure* failure) {
    const QString base = claimedOrder.left(claimedOrder.size() - 14);
    const QString claimedBase = baseOf(claimedOrder);
    const QString pnd = hostPath + QStringLiteral("PND/");
    const QPair<QString, QString> files[] = {
        {claimedBase + QStringLiteral(".PND"), base + QStringLiteral(".ORD")},
        {claimedBase + QStringLiteral(".IDX"), base + QStringLiteral(".IDX")}};
    // The index goes back first: the queue lists order files, so the order
    // file appears only once its index is there.
    for (int i = 1; i >= 0; --i)
        if (!returnFile(hostPath, appPath, files[i].first, files[i].second, failure))
            return false;
    for (const auto& file : files)
        if (QFileInfo::exists(pnd + file.first) && !deleteFile(pnd + file.first, failure))
            return false;
    return true;
}

} // namespace tarvo::host
