#pragma once

#include "core/result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvo::store {
class Session;
}

namespace tarvo::host {

// What identifies the pair a station claimed: the order header's order
// number, part, part count, pick area and the user who loaded it.
struct ClaimedOrder {
    qint32 orderNumber = 0;
    int partNumber = 0;
    int partCount = 0;
    QString pickArea;
    qint32 userNumber = 0;
};

// The header of the order held in the store; none when there is no row or
// the session's connection cannot be opened.
std::optional<ClaimedOrder> claimedOrderInStore(store::Session& session, qint32 orderNumber);

// The name pattern of exactly this claimed pair, ".PND" and ".IDX".
QString claimedPairPattern(const ClaimedOrder& order);

// Whether the host's RTN folder holds a return file of this name, in any
// letter case; the failure when RTN cannot be listed.
Result<bool> returnFileInRTN(const QString& hostPath, const QString& rtnFileName);

// What "Return Order" did with the order held in the store.
enum class ReturnStatus {
    Returned,        // this station's claimed pair is back in the queue
    NothingLeft,     // the host holds nothing of the claim: nothing to put back
    Finalized,       // its return file is on the host: it stays out of the queue
    HostUnavailable, // the host data folder cannot be reached
    Failed,          // the pair could not be put back: the order stays
};

struct OrderReturn {
    ReturnStatus status = ReturnStatus::Failed;
    QString claimedOrder; // the name the pair was claimed under
    Failure failure;      // after HostUnavailable or Failed
};

// Puts this station's claimed pair of the order back into the host queue
// under its queue names. Another station's claim of another part, or of an
// area that merely starts with the same characters, is left alone. An order
// whose return file reached the host is finished: what is left of it in PND
// goes as its finalize would have deleted it, and nothing goes back to the
// queue. After Failed or HostUnavailable the caller keeps the order. The
// store is read only when the program folder holds no copy of the claim.
OrderReturn returnOrderToQueue(const QString& hostPath, const QString& appPath,
                               store::Session& session, qint32 orderNumber);

// The locations that returned parts of the order recorded, one offer for each
// of its return files in RTN from the first that records one: the location
// of the file's last "LOC" line, else the one offered before. The failure
// when RTN or a return file could not be read; the offers then go as far as
// the files read before it.
struct ReturnedLocations {
    QStringList offers;
    std::optional<Failure> failure;
};
ReturnedLocations returnedLocations(const QString& hostPath, qint32 orderNumber);

// Empties the order tables and deletes the working files of the program
// folder, going on after a failure; what failed, in order. When the tables
// cannot be emptied the order is still held and its files stay.
QList<Failure> clearOrder(store::Session& session, const QString& hostPath, const QString& appPath);
QList<Failure> deleteLocalFiles(const QString& appPath);

} // namespace tarvo::host
