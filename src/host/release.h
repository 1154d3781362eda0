#pragma once

#include "core/dialogs.h"
#include "core/main_fields.h"
#include "core/station_state.h"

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

// The header of the order held in the store; none when there is no row.
std::optional<ClaimedOrder> claimedOrderInStore(const QString& dbPath, qint32 orderNumber);

// The name pattern of exactly this claimed pair, ".PND" and ".IDX".
QString claimedPairPattern(const ClaimedOrder& order);

// Whether the host's RTN folder holds a return file of this name, in any
// letter case; none, with the failure, when RTN cannot be listed.
std::optional<bool> returnFileInRTN(const QString& hostPath, const QString& rtnFileName,
                                    Failure* failure);

// Puts this station's claimed pair of the order back into the host queue
// under its queue names. Another station's claim of another part, or of an
// area that merely starts with the same characters, is left alone. A failure
// is reported and leaves hostAvailable false, so that the caller keeps the
// order.
void ReturnOrderFile(const StationState& state, MainFields& fields, Dialogs& dialogs);

// Offers the location that a returned part of the order recorded.
void getReturnedStatus(StationState& state, MainFields& fields, Dialogs& dialogs);

// Empties the order tables and deletes the working files of the program
// folder. Failures are reported and the station goes on; when the tables
// cannot be emptied the order is still held and its files stay.
void clearOrder(const StationState& state, Dialogs& dialogs);
void deleteLocalFiles(const QString& appPath, Dialogs& dialogs);

} // namespace tarvo::host
