#include "host/claim.h"

#include "host/file_pattern.h"
#include "host/host_files.h"
#include "host/queue.h"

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

// One file of a claimed pair back to its queue name in OUT, in one rename,
// so that the moment the queue shows it is the moment the claimed copy is
// gone: a return cut off anywhere and run again never queues the file twice.
// It lies under its claimed name in OUT when a claim stopped half way,
// otherwise in PND; found in neither, an earlier return has moved it.
bool returnFile(const QString& hostPath, const QString& claimedName, const QString& queueName,
                Failure* failure) {
    const QString out = hostPath + QStringLiteral("OUT/");
    const QString pnd = hostPath + QStringLiteral("PND/");
    const QString target = out + queueName;
    const bool inOut = QFileInfo::exists(out + claimedName);
    if (inOut && QFileInfo::exists(pnd + claimedName) && !deleteFile(pnd + claimedName, failure))
        return false;
    if (inOut) {
        if (QFileInfo::exists(target))
            return deleteFile(out + claimedName, failure);
        return renameNoReplace(out + claimedName, target, failure);
    }
    if (QFileInfo::exists(pnd + claimedName))
        return replaceFile(pnd + claimedName, target, failure);
    if (QFileInfo::exists(target))
        return true;
    if (failure)
        *failure = systemFailure(ENOENT, pnd + claimedName);
    return false;
}

// Puts a half-done claim back into the queue. The program folder's copies
// go only once the host has the pair back: until then they may be the last
// copy of a file, and the note stays for a later try.
bool undoClaim(const QString& hostPath, const QString& appPath, const QString& claimedOrder) {
    if (!returnClaimToQueue(hostPath, claimedOrder))
        return false;
    deleteFile(appPath + claimedOrder);
    deleteFile(appPath + baseOf(claimedOrder) + QStringLiteral(".IDX"));
    forgetClaim(appPath);
    return true;
}

} // namespace

QString claimNotePath(const QString& appPath) {
    return appPath + QStringLiteral(".claim");
}

void forgetClaim(const QString& appPath) {
    if (QFileInfo::exists(claimNotePath(appPath)))
        deleteFile(claimNotePath(appPath));
}

bool recoverInterruptedClaim(const QString& hostPath, const QString& appPath, Failure* failure) {
    QByteArray note;
    if (!QFileInfo::exists(claimNotePath(appPath)))
        return true;
    if (!readFile(claimNotePath(appPath), note, failure))
        return false;
    const QString claimed = QString::fromUtf8(note).trimmed();
    // The note names a claimed order file of this folder and nothing else.
    if (claimed.size() <= 14 || claimed.contains(u'/') || claimed.contains(u'\\') ||
        !claimed.endsWith(QStringLiteral(".PND"))) {
        forgetClaim(appPath);
        return true;
    }
    // Nothing of the claim on the host: it never got past its first rename,
    // or it was undone; the order is where the host left it. A folder that
    // cannot be listed proves nothing, and the note stays.
    bool onHost = false;
    for (const char* folder : {"OUT", "PND"}) {
        const auto names = listFiles(hostPath + QLatin1String(folder),
                                     baseOf(claimed) + QStringLiteral(".PND;") + baseOf(claimed) +
                                         QStringLiteral(".IDX"),
                                     failure);
        if (!names)
            return false;
        onHost = onHost || !names->isEmpty();
    }
    if (onHost && !returnClaimToQueue(hostPath, claimed, failure))
        return false;
    for (const QString& copy : {claimed, baseOf(claimed) + QStringLiteral(".IDX")}) {
        if (QFileInfo::exists(appPath + copy) && !deleteFile(appPath + copy, failure))
            return false;
        removeStaleTemporaries(hostPath + QStringLiteral("PND/") + copy);
        removeStaleTemporaries(appPath + copy);
    }
    forgetClaim(appPath);
    return true;
}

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
    if (!writeFileAtomically(claimNotePath(appPath), pndName.toUtf8(), &failure))
        return failed(QStringLiteral("Note"), failure, true);
    if (!renameNoReplace(out + orderFile, out + pndName, &failure)) {
        forgetClaim(appPath);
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
        if (restored)
            forgetClaim(appPath);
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
        if (!copyFileAtomically(source, target, &failure))
            return failed(QStringLiteral("Copy"), failure, undoClaim(hostPath, appPath, pndName));
    }
    for (const QString& claimed : {out + pndName, out + idxName}) {
        if (!deleteFile(claimed, &failure))
            return failed(QStringLiteral("Delete"), failure, undoClaim(hostPath, appPath, pndName));
    }
    claim.status = ClaimStatus::Claimed;
    return claim;
}

bool returnClaimToQueue(const QString& hostPath, const QString& claimedOrder, Failure* failure) {
    const QString base = claimedOrder.left(claimedOrder.size() - 14);
    const QString claimedBase = baseOf(claimedOrder);
    // The index goes back first: the queue lists order files, so the order
    // file appears only once its index is there.
    return returnFile(hostPath, claimedBase + QStringLiteral(".IDX"), base + QStringLiteral(".IDX"),
                      failure) &&
           returnFile(hostPath, claimedBase + QStringLiteral(".PND"), base + QStringLiteral(".ORD"),
                      failure);
}

} // namespace tarvo::host
