#include "host/claim.h"

#include "host/claim_note.h"
#include "host/file_pattern.h"
#include "host/host_files.h"
#include "host/host_wait.h"
#include "host/queue_name.h"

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
    return fileExists(path);
}

// One file of a claimed pair back to its queue name in OUT, in one rename,
// so that the moment the queue shows it is the moment the claimed copy is
// gone: a return cut off anywhere and run again never queues the file twice.
// It lies under its claimed name in OUT when a claim stopped half way,
// otherwise in PND; found in neither, an earlier return has moved it.
Result<void> returnFile(const QString& hostPath, const QString& claimedName,
                        const QString& queueName) {
    const QString out = hostPath + QStringLiteral("OUT/");
    const QString pnd = hostPath + QStringLiteral("PND/");
    const QString target = out + queueName;
    const bool inOut = exists(out + claimedName);
    if (inOut && exists(pnd + claimedName))
        if (auto deleted = deleteFile(pnd + claimedName); !deleted)
            return deleted;
    if (inOut) {
        if (exists(target))
            return deleteFile(out + claimedName);
        return renameNoReplace(out + claimedName, target);
    }
    if (exists(pnd + claimedName))
        return replaceFile(pnd + claimedName, target);
    if (exists(target))
        return {};
    return systemFailure(ENOENT, pnd + claimedName);
}

// The index file of a queued order file as the queue holds it: file names
// match whatever their letter case, so "X.ORD" may come with "X.idx".
QString queuedIndexName(const QString& out, const QString& orderFile) {
    const QString wanted = baseOf(orderFile) + QStringLiteral(".IDX");
    if (exists(out + wanted))
        return wanted;
    const auto names = listFiles(out, patternText(wanted)); // unlisted: the wanted name
    return names && !names->isEmpty() ? names->first() : wanted;
}

// Whether OUT or PND hold a file of the claimed pair; a failure when a
// folder cannot be listed, which proves nothing.
Result<bool> claimOnHost(const QString& hostPath, const QString& claimedOrder) {
    const QString claimedBase = baseOf(claimedOrder);
    bool found = false;
    for (const char* folder : {"OUT", "PND"}) {
        const auto names = listFiles(hostPath + QLatin1String(folder),
                                     patternText(claimedBase) + QStringLiteral(".PND;") +
                                         patternText(claimedBase) + QStringLiteral(".IDX"));
        if (!names)
            return names.failure();
        found = found || !names->isEmpty();
    }
    return found;
}

// The claimed index back to its queue name, when OUT or PND hold it under
// the claimed name.
Result<void> returnClaimedIndex(const QString& hostPath, const QString& claimedOrder) {
    const QString claimedIndex = baseOf(claimedOrder) + QStringLiteral(".IDX");
    if (!exists(hostPath + QStringLiteral("OUT/") + claimedIndex) &&
        !exists(hostPath + QStringLiteral("PND/") + claimedIndex))
        return {};
    return returnFile(hostPath, claimedIndex,
                      QueueName::queueNameOf(claimedOrder, QStringLiteral(".IDX")));
}

// The order file back from its claiming hidden name to the queue. The note
// says Claiming before the last rename: once the order file is in the queue
// again, a file under the claimed names may be another station's claim of
// it, and a note that still said Held would lead a later recovery there.
Result<void> unclaim(const QString& hostPath, const QString& appPath, ClaimNote note) {
    const QString out = hostPath + QStringLiteral("OUT/");
    if (note.phase == ClaimNote::Phase::Held) {
        if (auto returned = returnClaimedIndex(hostPath, note.claimedOrder); !returned)
            return returned;
        note.phase = ClaimNote::Phase::Claiming;
        if (auto noted = writeClaimNote(appPath, note); !noted)
            return noted;
    }
    return renameNoReplace(out + note.claimingName(),
                           out + QueueName::queueNameOf(note.claimedOrder, QStringLiteral(".ORD")));
}

// A file missing from a host folder that is not there says nothing: the
// share is away. The failure names the file.
Result<void> hostFoldersThere(const QString& hostPath, const QString& missing) {
    for (const char* folder : {"OUT", "PND"})
        if (!QFileInfo(hostPath + QLatin1String(folder)).isDir())
            return systemFailure(ENOENT, missing);
    return {};
}

// A return of phase Releasing or Returning carried to its end: the index to
// its queue name, the order file through its hidden name to its queue name.
Result<void> finishReturn(const QString& hostPath, const QString& appPath, ClaimNote note) {
    const QString out = hostPath + QStringLiteral("OUT/");
    const QString pnd = hostPath + QStringLiteral("PND/");
    const QString hidden = out + note.returningName();
    if (note.phase == ClaimNote::Phase::Releasing) {
        const QString claimed = note.claimedOrder;
        if (auto returned = returnClaimedIndex(hostPath, claimed); !returned)
            return returned;
        if (exists(out + claimed) && exists(pnd + claimed))
            if (auto deleted = deleteFile(pnd + claimed); !deleted)
                return deleted;
        // Not yet moved, the order file is certainly this station's: under
        // its claimed name, or under the claim's hidden name when the claim
        // stopped before it took the claimed name.
        QString from = exists(out + claimed) ? out + claimed : pnd + claimed;
        if (!exists(from) && !note.token.isEmpty() && exists(out + note.claimingName()))
            from = out + note.claimingName();
        if (!exists(hidden) && exists(from))
            if (auto renamed = renameToOwnName(from, hidden); !renamed)
                return renamed;
        if (!exists(hidden))
            if (auto there = hostFoldersThere(hostPath, from); !there)
                return there;
        note.phase = ClaimNote::Phase::Returning;
        if (auto noted = writeClaimNote(appPath, note); !noted)
            return noted;
    }
    // Once the order file left its claimed name, a file under that name is
    // another station's claim of the order: only the hidden name is moved. It
    // takes the queue name as a return from PND always has, over a file the
    // host may have queued again under it. Gone from a host folder that is
    // there, it has reached the queue.
    if (!exists(hidden))
        return hostFoldersThere(hostPath, hidden);
    return replaceFile(hidden,
                       out + QueueName::queueNameOf(note.claimedOrder, QStringLiteral(".ORD")));
}

// A claim of phase Claiming or Held back into the queue. The claiming hidden
// name is this station's; the claimed names are only while the note says
// Held, and they go back the way "Return Order" takes them: through a hidden
// name of the return, so that the last rename into the queue is noted as
// the only move left.
Result<void> returnClaimed(const QString& hostPath, const QString& appPath, ClaimNote note) {
    if (!note.token.isEmpty() && exists(hostPath + QStringLiteral("OUT/") + note.claimingName()))
        return unclaim(hostPath, appPath, note);
    if (note.phase == ClaimNote::Phase::Claiming)
        return {}; // the lock did not happen, or its file is back: nothing on the host is ours
    if (note.token.isEmpty())
        note.token = newClaimToken(); // a note of an older version
    note.phase = ClaimNote::Phase::Releasing;
    if (auto noted = writeClaimNote(appPath, note); !noted)
        return noted;
    return finishReturn(hostPath, appPath, note);
}

// Puts what the note says back into the queue, then deletes the program
// folder's copies and the note. The copies go only once the host has the
// pair back: until then they may be the last copy of a file, and the note
// stays for a later try.
Result<void> recoverNote(const QString& hostPath, const QString& appPath, const ClaimNote& note) {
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
    if (auto back = returning ? finishReturn(hostPath, appPath, note)
                              : returnClaimed(hostPath, appPath, note);
        !back)
        return back;
    for (const QString& copy : copies) {
        if (exists(appPath + copy))
            if (auto deleted = deleteFile(appPath + copy); !deleted)
                return deleted;
        removeStaleTemporaries(appPath + copy);
    }
    forgetClaim(appPath);
    return {};
}

} // namespace

Recovery recoverInterruptedClaim(const QString& hostPath, const QString& appPath) {
    return onHost([&]() -> Recovery {
        Recovery recovery;
        const auto read = readClaimNote(appPath);
        if (!read) {
            recovery.outcome = Recovery::Outcome::Failed;
            recovery.failure = read.failure();
            return recovery;
        }
        const std::optional<ClaimNote>& note = *read;
        if (!note)
            return recovery;
        recovery.claimedOrder = note->claimedOrder;
        recovery.phase = note->phase;
        const auto recovered = recoverNote(hostPath, appPath, *note);
        recovery.outcome = recovered ? Recovery::Outcome::Recovered : Recovery::Outcome::Failed;
        recovery.failure = recovered.failure();
        return recovery;
    });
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
        if (const auto usable = checkHostFileName(orderFile); !usable)
            return failed(QStringLiteral("Name"), usable.failure(), true);
        const QString out = hostPath + QStringLiteral("OUT/");
        const QString pnd = hostPath + QStringLiteral("PND/");
        const QString indexFile = queuedIndexName(out, orderFile);
        // The names a user gives the pair by claiming it.
        const QString pndName =
            QueueName::claimedName(orderFile, userNumber, QStringLiteral(".PND"));
        const QString idxName =
            QueueName::claimedName(orderFile, userNumber, QStringLiteral(".IDX"));
        ClaimNote note{ClaimNote::Phase::Claiming, pndName, newClaimToken()};
        const QString hidden = out + note.claimingName();
        // Whether the pair is back in the queue. Why an undo failed is not
        // shown: its note stays, and the next claim tries again.
        const auto undo = [&] { return recoverNote(hostPath, appPath, note).ok(); };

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

        if (const auto noted = writeClaimNote(appPath, note); !noted)
            return failed(QStringLiteral("Note"), noted.failure(), true);
        // The lock: one rename of the queue's order file succeeds, to a name
        // that only this claim makes. It needs no no-replace rename: no one
        // else renames into that name, and a failure answered for a rename
        // that happened shows as that name.
        if (const auto locked = renameToOwnName(out + orderFile, hidden); !locked) {
            forgetClaim(appPath);
            // Not there to rename: another station was faster, whatever the
            // queue holds by now.
            if (locked.failure().number == ENOENT || !exists(out + orderFile)) {
                Claim claim;
                claim.status = ClaimStatus::TakenElsewhere;
                claim.failure = locked.failure();
                claim.earlier = earlier;
                return claim;
            }
            return failed(QStringLiteral("Rename"), locked.failure(), true);
        }
        note.phase = ClaimNote::Phase::Held;
        if (const auto noted = writeClaimNote(appPath, note); !noted)
            return failed(QStringLiteral("Note"), noted.failure(), undo());
        const QPair<QString, QString> renames[] = {{out + indexFile, out + idxName},
                                                   {hidden, out + pndName}};
        for (const auto& [source, target] : renames) {
            if (const auto renamed = renameNoReplace(source, target); !renamed)
                return failed(QStringLiteral("Rename"), renamed.failure(), undo());
        }

        Claim claim;
        claim.localOrderFile = appPath + pndName;
        claim.localIndexFile = appPath + idxName;
        const QPair<QString, QString> copies[] = {{out + pndName, claim.localOrderFile},
                                                  {out + idxName, claim.localIndexFile},
                                                  {out + pndName, pnd + pndName},
                                                  {out + idxName, pnd + idxName}};
        for (const auto& [source, target] : copies) {
            if (const auto copied = copyFileAtomically(source, target); !copied)
                return failed(QStringLiteral("Copy"), copied.failure(), undo());
        }
        for (const QString& claimed : {out + pndName, out + idxName}) {
            if (const auto deleted = deleteFile(claimed); !deleted)
                return failed(QStringLiteral("Delete"), deleted.failure(), undo());
        }
        claim.status = ClaimStatus::Claimed;
        claim.earlier = earlier;
        return claim;
    });
}

Result<void> releaseClaim(const QString& hostPath, const QString& appPath,
                          const QString& claimedOrder) {
    return onHost([&]() -> Result<void> {
        // A return of this claim that was cut off is finished as its note
        // says: the order file may be under the return's hidden name, which
        // no listing shows.
        const auto read = readClaimNote(appPath);
        if (!read)
            return read.failure();
        const std::optional<ClaimNote>& noted = *read;
        const bool returning = noted && (noted->phase == ClaimNote::Phase::Releasing ||
                                         noted->phase == ClaimNote::Phase::Returning);
        if (returning && noted->claimedOrder == claimedOrder)
            return finishReturn(hostPath, appPath, *noted);
        if (returning)
            if (auto finished = finishReturn(hostPath, appPath, *noted); !finished)
                return finished;
        const auto onHost = claimOnHost(hostPath, claimedOrder);
        if (!onHost)
            return onHost.failure();
        if (!*onHost)
            return {}; // nothing left to return
        const ClaimNote note{ClaimNote::Phase::Releasing, claimedOrder, newClaimToken()};
        if (auto written = writeClaimNote(appPath, note); !written)
            return written;
        return finishReturn(hostPath, appPath, note);
    });
}

Result<PendingReturn> finishInterruptedReturn(const QString& hostPath, const QString& appPath) {
    return onHost([&]() -> Result<PendingReturn> {
        const auto read = readClaimNote(appPath);
        if (!read)
            return read.failure();
        const std::optional<ClaimNote>& note = *read;
        if (!note)
            return PendingReturn::None;
        if (note->phase != ClaimNote::Phase::Releasing &&
            note->phase != ClaimNote::Phase::Returning) {
            forgetClaim(appPath); // the store holds the order: the note of its claim is spent
            return PendingReturn::None;
        }
        if (auto finished = finishReturn(hostPath, appPath, *note); !finished)
            return finished.failure();
        return PendingReturn::Finished;
    });
}

} // namespace tarvo::host
