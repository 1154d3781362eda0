#pragma once

#include "core/failure.h"
#include "core/result.h"
#include "core/station_log.h"

#include <QString>

#include <optional>

namespace tarvo::store {
class Session;
}

namespace tarvo::host {

// The order a finalize completes and what it stores with it.
struct FinalizeOrder {
    QString hostPath;
    QString appPath;
    qint32 orderNumber = 0;
    QString pickArea;
    qint32 userNumber = 0; // the user who finalizes
    double bundles = 0;
    QString location;
    log::OrderRef logged; // the order as the log names it
};

enum class FinalizeStatus {
    Completed,       // the return file is in RTN and the claim gone from PND
    HostUnavailable, // the host data folder cannot be reached
    NoPendingFiles,  // the program folder holds no claimed order file at all
    PendingNotFound, // none of them is this order's
    CheckFailed,     // whether an earlier finalize delivered cannot be told
    ClaimGone,       // the claim left PND without a return file of this station
    WriteFailed,     // the finalize stamp or the return file could not be written
    CopyFailed,      // the return file did not reach RTN
    DeleteFailed,    // the claim could not be deleted from PND (step "PND" or "IDX")
};

struct Finalize {
    FinalizeStatus status = FinalizeStatus::WriteFailed;
    QString pendingFile;          // the claimed order file, once found
    QString rtnFile;              // the return file's name
    bool deliveredBefore = false; // an earlier finalize's return file had reached RTN
    QString step;                 // after DeleteFailed: which file of the claim
    Failure failure;
};

// The finalize stamp on the header row, then the return file built from the
// store and written in the program folder.
Result<void> writeReturnFile(store::Session& session, const FinalizeOrder& order,
                             const QString& pendingFileName, const QString& rtnFileName);

// Finalizes the order on the host: finds its claimed order file in the
// program folder, tells how far an earlier finalize got, writes the return
// file and sends it to RTN unless an earlier finalize delivered it, then
// deletes the claim in PND. Each step runs only when the one before it
// succeeded; the return file's arrival in RTN is logged the moment it is
// true. A finalize stopped anywhere can run again: a return file is never
// sent twice, and never for a claim that has left PND. The session's
// connection is needed only to write the return file.
Finalize finalizeOnHost(store::Session& session, const FinalizeOrder& order);

// Deletes the program folder's files of the order; the name of the file that
// could not be deleted, and why.
std::optional<StepFailure> deleteOrderWorkingFiles(const QString& appPath, qint32 orderNumber);

} // namespace tarvo::host
