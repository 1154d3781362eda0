#include "host/claim.h"

#include "host/claim_note.h"
#include "host/file_pattern.h"
#include "host/host_files.h"
#include "host/host_wait.h"
#include "host/queue.h"

#include <QFileInfo>

#include <cerrno>

namespace tarvo::host {

namespace {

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

bool exists(const QString& path) {
    return QFileInfo::exists(path);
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
    const bool inOut = exists(out + claimedName);
    if (inOut && exists(pnd + claimedName) && !deleteFile(pnd + claimedName, failure))
        return false;
    if (inOut) {
        if (exists(target))
            return deleteFile(out + claimedName, failure);
        return renameNoReplace(out + claimedName, target, failure);
    }
    if (exists(pnd + claimedName))
        return replaceFile(pnd + claimedName, target, failure);
    if (exists(target))
        return true;
    if (failure)
        *failure = systemFailure(ENOENT, pnd + claimedName);
    return false;
}

// The index file of a queued order file as the queue holds it: file names
// match whatever their letter case, so "X.ORD" may come with "X.idx".
QString queuedIndexName(const QString& out, const QString& orderFile) {
    const QString wanted = baseOf(orderFile) + QStringLiteral(".IDX");
    if (exists(out + wanted))
        return wanted;
    const auto names = listFiles(out, patternText(wanted));
    return names && !names->isEmpty() ? names->first() : wanted;
}

// Whether OUT or PND hold a file of the claimed pair; none when a folder
// cannot be listed, which proves nothing.
std::optional<bool> claimOnHost(const QString& hostPath, const QString& claimedOrder,
                                Failure* failure) {
    const QString claimedBase = baseOf(claimedOrder);
    bool found = false;
    for (const char* folder : {"OUT", "PND"}) {
        const auto names = listFiles(hostPath + QLatin1String(folder),
                                     patternText(claimedBase) + QStringLiteral(".PND;") +
                                         patternText(claimedBase) + QStringLiteral(".IDX"),
                                     failure);
        if (!names)
            return std::nullopt;
        found = found || !names->isEmpty();
    }
    return found;
}

// The claimed index back to its queue name, when OUT or PND hold it under
// the claimed name.
bool returnClaimedIndex(const QString& hostPath, const QString& claimedOrder, Failure* failure) {
    const QString claimedIndex = baseOf(claimedOrder) + QStringLiteral(".IDX");
    if (!exists(hostPath + QStringLiteral("OUT/") + claimedIndex) &&
        !exists(hostPath + QStringLiteral("PND/") + claimedIndex))
        return true;
    return returnFile(hostPath, claimedIndex, queueNameOf(claimedOrder, QStringLiteral(".IDX")),
                      failure);
}

// The order file back from its claiming hidden name to the queue. The note
// says Claiming before the last rename: once the order file is in the queue
// again, a file under the claimed names may be another station's claim of
// it, and a note that still said Held would lead a later recovery there.
bool unclaim(const QString& hostPath, const QString& appPath, ClaimNote note, Failure* failure) {
    const QString out = hostPath + QStringLiteral("OUT/");
    if (note.phase == ClaimNote::Phase::Held) {
        if (!returnClaimedIndex(hostPath, note.claimedOrder, failure))
            return false;
        note.phase = ClaimNote::Phase::Claiming;
        if (!writeClaimNote(appPath, note, failure))
            return false;
    }
    return renameNoReplace(out + note.claimingName(),
                           out + queueNameOf(note.claimedOrder, QStringLiteral(".ORD")), failure);
}

// A file missing from a host folder that is not there says nothing: the
// share is away. The failure names the file.
bool hostFoldersThere(const QString& hostPath, const QString& missing, Failure* failure) {
    for (const char* folder : {"OUT", "PND"})
        if (!QFileInfo(hostPath + QLatin1String(folder)).isDir()) {
            if (failure)
                *failure = systemFailure(ENOENT, missing);
            return false;
        }
    return true;
}

// A return of phase Releasing or Returning carried to its end: the index to
// its queue name, the order file through its hidden name to its queue name.
bool finishReturn(const QString& hostPath, const QString& appPath, ClaimNote note,
                  Failure* failure) {
    const QString out = hostPath + QStringLiteral("OUT/");
    const QString pnd = hostPath + QStringLiteral("PND/");
    const QString hidden = out + note.returningName();
    if (note.phase == ClaimNote::Phase::Releasing) {
        const QString claimed = note.claimedOrder;
        if (!returnClaimedIndex(hostPath, claimed, failure))
            return false;
        if (exists(out + claimed) && exists(pnd + claimed) && !deleteFile(pnd + claimed, failure))
            return false;
        // Not yet moved, the order file is certainly this station's: under
        // its claimed name, or under the claim's hidden name when the claim
        // stopped before it took the claimed name.
        QString from = exists(out + claimed) ? out + claimed : pnd + claimed;
        if (!exists(from) && !note.token.isEmpty() && exists(out + note.claimingName()))
            from = out + note.claimingName();
        if (!exists(hidden) && exists(from) && !renameToOwnName(from, hidden, failure))
            return false;
        if (!exists(hidden) && !hostFoldersThere(hostPath, from, failure))
            return false;
        note.phase = ClaimNote::Phase::Returning;
        if (!writeClaimNote(appPath, note, failure))
            return false;
    }
    // Once the order file left its claimed name, a file under that name is
    // another station's claim of the order: only the hidden name is moved. It
    // takes the queue name as a return from PND always has, over a file the
    // host may have queued again under it. Gone from a host folder that is
    // there, it has reached the queue.
    if (!exists(hidden))
        return hostFoldersThere(hostPath, hidden, failure);
    return replaceFile(hidden, out + queueNameOf(note.claimedOrder, QStringLiteral(".ORD")),
                       failure);
}

// A claim of phase Claiming or Held back into the queue. The claiming hidden
// name is this station's; the claimed names are only while the note says
// Held, and they go back the way "Return Order" takes them: through a hidden
// name of the return, so that the last rename into the queue is noted as
// the only move left.
bool returnClaimed(const QString& hostPath, const QString& appPath, ClaimNote note,
                   Failure* failure) {
    if (!note.token.isEmpty() && exists(hostPath + QStringLiteral("OUT/") + note.claimingName()))
        return unclaim(hostPath, appPath, note, failure);
    if (note.phase == ClaimNote::Phase::Claiming)
        return true; // the lock did not happen, or its file is back: nothing on the host is ours
    if (note.token.isEmpty())
        note.token = newClaimToken(); // a note of an older version
    note.phase = ClaimNote::Phase::Releasing;
    return writeClaimNote(appPath, note, failure) && finishReturn(hostPath, appPath, note, failure);
}

// Puts what the note says back into the queue, then deletes the program
// folder's copies and the note. The copies go only once the host has the
// pair back: until then they may be the last copy of a file, and the note
// stays for a later try.
bool recoverNote(const QString& hostPath, const QString& appPath, const ClaimNote& note,
                 Failure* failure) {
    const bool returning =
        note.phase == ClaimNote::Phase::Releasing || note.phase == ClaimNote::Phase::Returning;
    const QString claimed = note.claimedOrder;
    const QStringList copies = {claimed, baseOf(claimed) + QStringLiteral(".IDX")};
    // The temporaries of copies into PND are this station's only while the
    // order is: before it goes back to the queue. Once there, a station
    // signed on with the same user number may be copying it under the same
    // names.
    if (note.phase == ClaimNote::Phase::Held || note.phase == ClaimNote::Phase::Releasing)
        for (const QString& copy : copies)
            removeStaleTemporaries(hostPath + QStringLiteral("PND/") + copy);
    if (!(returning ? finishReturn(hostPath, appPath, note, failure)
                    : returnClaimed(hostPath, appPath, note, failure)))
        return false;
    for (const QString& copy : copies) {
        if (exists(appPath + copy) && !deleteFile(appPath + copy, failure))
            return false;
        removeStaleTemporaries(appPath + copy);
    }
    forgetClaim(appPath);
    return true;
}

} // namespace

Recovery recoverInterruptedClaim(const QString& hostPath, const QString& appPath) {
    return onHost([&]() -> Recovery {
        Recovery recovery;
        const auto note = readClaimNote(appPath, &recovery.failure);
        if (!note) {
            if (recovery.failure.number != 0)
                recovery.outcome = Recovery::Outcome::Failed;
            return recovery;
        }
        recovery.claimedOrder = note->claimedOrder;
        recovery.phase = note->phase;
        recovery.outcome = recoverNote(hostPath, appPath, *note, &recovery.failure)
                               ? Recovery::Outcome::Recovered
                               : Recovery::Outcome::Failed;
        return recovery;
    });
}

QString claimedOrderName(const QString& orderFile, qint32 userNumber) {
    return QueueName::claimedName(orderFile, userNumber, QStringLiteral(".PND"));
}

QString claimedIndexName(const QString& orderFile, qint32 userNumber) {
    return QueueName::claimedName(orderFile, userNumber, QStringLiteral(".IDX"));
}

std::optional<ClaimedName> parseClaimedName(const QString& name) {
    const auto user = QueueName::claimingUser(name);
    if (!user)
        return std::nullopt;
    return ClaimedName{QueueName::queueNameOf(name, QStringLiteral(".ORD")), *user};
}

Claim claimOrderFiles(const QString& hostPath, const QString& appPath, const QString& orderFile,
                      qint32 userNumber) {
    return onHost([&]() -> Claim {
        const QString out = hostPath + QStringLiteral("OUT/");
        const QString pnd = hostPath + QStringLiteral("PND/");
        const QString indexFile = queuedIndexName(out, orderFile);
        const QString pndName = claimedOrderName(orderFile, userNumber);
        const QString idxName = claimedIndexName(orderFile, userNumber);
        ClaimNote note{ClaimNote::Phase::Claiming, pndName, newClaimToken()};
        const QString hidden = out + note.claimingName();
        const auto undo = [&] { return recoverNote(hostPath, appPath, note, nullptr); };

        // A claim or return this station did not finish goes first: its note
        // is the only record of what is this station's, and a new claim
        // would write over it.
        const Recovery earlier = recoverInterruptedClaim(hostPath, appPath);
        if (!earlier) {
            Claim claim = failed(QStringLiteral("Note"), earlier.failure, true);
            claim.status = ClaimStatus::EarlierUnfinished;
            claim.earlier = earlier;
            return claim;
        }

        Failure failure;
        if (!writeClaimNote(appPath, note, &failure))
            return failed(QStringLiteral("Note"), failure, true);
        // The lock: one rename of the queue's order file succeeds, to a name
        // that only this claim makes. It needs no no-replace rename: no one
        // else renames into that name, and a failure answered for a rename
        // that happened shows as that name.
        if (!renameToOwnName(out + orderFile, hidden, &failure)) {
            forgetClaim(appPath);
            // Not there to rename: another station was faster, whatever the
            // queue holds by now.
            if (failure.number == ENOENT || !exists(out + orderFile)) {
                Claim claim;
                claim.status = ClaimStatus::TakenElsewhere;
                claim.failure = failure;
                claim.earlier = earlier;
                return claim;
            }
            return failed(QStringLiteral("Rename"), failure, true);
        }
        note.phase = ClaimNote::Phase::Held;
        if (!writeClaimNote(appPath, note, &failure))
            return failed(QStringLiteral("Note"), failure, undo());
        if (!renameNoReplace(out + indexFile, out + idxName, &failure) ||
            !renameNoReplace(hidden, out + pndName, &failure))
            return failed(QStringLiteral("Rename"), failure, undo());

        Claim claim;
        claim.localOrderFile = appPath + pndName;
        claim.localIndexFile = appPath + idxName;
        const QPair<QString, QString> copies[] = {{out + pndName, claim.localOrderFile},
                                                  {out + idxName, claim.localIndexFile},
                                                  {out + pndName, pnd + pndName},
                                                  {out + idxName, pnd + idxName}};
        for (const auto& [source, target] : copies) {
            if (!copyFileAtomically(source, target, &failure))
                return failed(QStringLiteral("Copy"), failure, undo());
        }
        for (const QString& claimed : {out + pndName, out + idxName}) {
            if (!deleteFile(claimed, &failure))
                return failed(QStringLiteral("Delete"), failure, undo());
        }
        claim.status = ClaimStatus::Claimed;
        claim.earlier = earlier;
        return claim;
    });
}

bool releaseClaim(const QString& hostPath, const QString& appPath, const QString& claimedOrder,
                  Failure* failure) {
    return onHost([&]() -> bool {
        // A return of this claim that was cut off is finished as its note
        // says: the order file may be under the return's hidden name, which
        // no listing shows.
        Failure unread;
        const auto noted = readClaimNote(appPath, &unread);
        if (!noted && unread.number != 0) {
            if (failure)
                *failure = unread;
            return false;
        }
        const bool returning = noted && (noted->phase == ClaimNote::Phase::Releasing ||
                                         noted->phase == ClaimNote::Phase::Returning);
        if (returning && noted->claimedOrder == claimedOrder)
            return finishReturn(hostPath, appPath, *noted, failure);
        if (returning && !finishReturn(hostPath, appPath, *noted, failure))
            return false;
        const auto onHost = claimOnHost(hostPath, claimedOrder, failure);
        if (!onHost)
            return false;
        if (!*onHost)
            return true; // nothing left to return
        const ClaimNote note{ClaimNote::Phase::Releasing, claimedOrder, newClaimToken()};
        return writeClaimNote(appPath, note, failure) &&
               finishReturn(hostPath, appPath, note, failure);
    });
}

PendingReturn finishInterruptedReturn(const QString& hostPath, const QString& appPath,
                                      Failure* failure) {
    return onHost([&]() -> PendingReturn {
        Failure unread;
        const auto note = readClaimNote(appPath, &unread);
        if (!note && unread.number == 0)
            return PendingReturn::None;
        if (!note) {
            if (failure)
                *failure = unread;
            return PendingReturn::Failed;
        }
        if (note->phase != ClaimNote::Phase::Releasing &&
            note->phase != ClaimNote::Phase::Returning) {
            forgetClaim(appPath); // the store holds the order: the note of its claim is spent
            return PendingReturn::None;
        }
        return finishReturn(hostPath, appPath, *note, failure) ? PendingReturn::Finished
                                                               : PendingReturn::Failed;
    });
}

} // namespace tarvo::host
