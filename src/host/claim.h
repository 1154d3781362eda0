#pragma once

#include "failure.h"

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
    QString step;           // the step that failed: "Rename", "Copy" or "Delete"
    Failure failure;
    bool restored = true;   // after a failure: the pair is back in the queue
};

// Claims a queued order pair for a user: renames it inside OUT (the rename is
// the lock: it succeeds for one station only), copies it to the program
// folder and to PND, and deletes the claimed names from OUT. A failed step
// puts the pair back in the queue under its queue names.
Claim claimOrderFiles(const QString& hostPath, const QString& appPath, const QString& orderFile,
                      qint32 userNumber);

// Puts a claimed pair back into OUT under its queue names, moving each file
// from where the host holds it (OUT under the claimed name, or PND), index
// first. Each file reaches the queue by one rename, so a return cut off and
// run again neither loses a file nor queues it a second time. The program
// folder's copies are left to the caller.
bool returnClaimToQueue(const QString& hostPath, const QString& claimedOrder,
                        Failure* failure = nullptr);

} // namespace tarvo::host
