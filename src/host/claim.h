#pragma once

#include "core/result.h"
#include "host/claim_note.h"

#include <QString>

#include <optional>

namespace tarvo::host {

// What a claimed name (<base>_USER<n>.PND, .IDX or .RTN) says: the queue
// order file it came from and the claiming user; none for another name.
struct ClaimedName {
    QString queueOrderFile; // <base>.ORD
    qint32 userNumber = 0;
};
std::optional<ClaimedName> parseClaimedName(const QString& name);
// The user numbers a claimed name can carry.
constexpr qint32 largestUserNumber = 99999;
inline bool fitsClaimedName(qint32 userNumber) {
    return userNumber >= 1 && userNumber <= largestUserNumber;
}

// What the recovery of a noted claim or return did.
struct Recovery {
    enum class Outcome {
        Nothing,   // no note
        Recovered, // the note's claim or return is back in the queue, the note gone
        Failed,    // the note stays: it could not be read or its order not put back
    };
    Outcome outcome = Outcome::Nothing;
    QString claimedOrder; // the claim the note described
    ClaimNote::Phase phase = ClaimNote::Phase::Held;
    Failure failure;
    explicit operator bool() const { return outcome != Outcome::Failed; }
};

enum class ClaimStatus {
    Claimed,           // the pair is in PND and the program folder
    TakenElsewhere,    // another station renamed the order file first
    Failed,            // a step failed; the pair is back in the queue
    EarlierUnfinished, // an earlier claim or return is noted and could not be put back
};

struct Claim {
    ClaimStatus status = ClaimStatus::Failed;
    QString localOrderFile; // program folder copies
    QString localIndexFile;
    QString step; // the step that failed: "Note", "Rename", "Copy" or "Delete"
    Failure failure;
    bool restored = true; // after a failure: the pair is back in the queue
    Recovery earlier;     // the recovery of a noted claim that ran first
};

// Claims a queued order pair for a user. The lock is the rename of the queue's
// order file inside OUT to a hidden name of this claim (it succeeds for one
// station only); then the index and the order file take their claimed names,
// are copied to the program folder and to PND, and the claimed names are
// deleted from OUT. A failed step puts the pair back in the queue under its
// queue names.
//
// Before the first rename the claim leaves a note in the program folder
// (ClaimNote). It stays until the order is in the store (forgetClaim) or back
// in the queue, so that a station stopped in the middle of a claim, or whose
// claim could not be undone, puts the order back later
// (recoverInterruptedClaim) and touches no other station's claim.
Claim claimOrderFiles(const QString& hostPath, const QString& appPath, const QString& orderFile,
                      qint32 userNumber);

// With a note of a claim whose order never reached the store, or of a return
// whose store was emptied: carries the pair back into the queue as far as it
// is this station's, deletes the program folder's copies and the note. A
// note that cannot be read, or whose order cannot be put back, stays for the
// next try, and no new claim is made while it does.
//
// Claimed names are never taken back once the order file may have been in
// the queue again: the last rename into the queue is always of a hidden
// name of this claim, and the note says so before it runs.
Recovery recoverInterruptedClaim(const QString& hostPath, const QString& appPath);

// "Return Order" of the order this station holds, claimed under
// `claimedOrder`: the index back to the queue, then the order file through a
// hidden name of this return, each move noted first. The note stays until
// the store is emptied (forgetClaim), so a station stopped at any point
// finishes the return (finishInterruptedReturn) and never takes another
// station's new claim of the order for its own. A return noted and cut off
// is finished first, as its note says.
Result<void> releaseClaim(const QString& hostPath, const QString& appPath,
                          const QString& claimedOrder);

// A return noted and cut off by a stop, carried to its end. A failure when a
// return is under way and could not be finished (or the note not read).
enum class PendingReturn {
    None,     // no return was under way (a spent note of a claim is deleted)
    Finished, // a return was carried to its end; the store is the caller's to empty
};
Result<PendingReturn> finishInterruptedReturn(const QString& hostPath, const QString& appPath);

} // namespace tarvo::host
