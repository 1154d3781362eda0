#pragma once

#include "core/failure.h"

#include <QString>

namespace tarvo::host {

// The names a user gives an order pair by claiming it:
// <base>_USER<5 digits>.PND and .IDX.
QString claimedOrderName(const QString& orderFile, qint32 userNumber);
QString claimedIndexName(const QString& orderFile, qint32 userNumber);

enum class ClaimStatus {
    Claimed,        // the pair is in PND and the program folder
    TakenElsewhere, // another station renamed the order file first
    Failed,         // a step failed; the pair is back in the queue
};

struct Claim {
    ClaimStatus status = ClaimStatus::Failed;
    QString localOrderFile; // program folder copies
    QString localIndexFile;
    QString step; // the step that failed: "Note", "Rename", "Copy" or "Delete"
    Failure failure;
    bool restored = true; // after a failure: the pair is back in the queue
};

// Claims a queued order pair for a user: renames it inside OUT (the rename is
// the lock: it succeeds for one station only), copies it to the program
// folder and to PND, and deletes the claimed names from OUT. A failed step
// puts the pair back in the queue under its queue names.
//
// Before the rename the claim leaves a note in the program folder naming the
// pair. It stays until the order is in the store (forgetClaim) or back in the
// queue, so that a station stopped in the middle of a claim, or whose claim
// could not be undone, puts the order back later (recoverInterruptedClaim).
Claim claimOrderFiles(const QString& hostPath, const QString& appPath, const QString& orderFile,
                      qint32 userNumber);

// The note of a claim in progress; a hidden file, so that no listing of
// working files takes it.
QString claimNotePath(const QString& appPath);
void forgetClaim(const QString& appPath);

// With a note of a claim whose order never reached the store: puts the pair
// back into the queue, deletes the program folder's copies and the note.
// True when there was nothing to do or the order is back; the note stays
// when it could not be put back, for the next try.
bool recoverInterruptedClaim(const QString& hostPath, const QString& appPath,
                             Failure* failure = nullptr);

// Puts a claimed pair back into OUT under its queue names, moving each file
// from where the host holds it (OUT under the claimed name, or PND), index
// first. Each file reaches the queue by one rename, so a return cut off and
// run again neither loses a file nor queues it a second time. The program
// folder's copies are left to the caller.
bool returnClaimToQueue(const QString& hostPath, const QString& claimedOrder,
                        Failure* failure = nullptr);

} // namespace tarvo::host
