#pragma once

#include "core/result.h"

#include <QString>

namespace tarvo::host {

// The delivery of a return file to the host's RTN folder, noted in the
// program folder step by step. The host collects return files from RTN, so
// a file missing there does not tell whether it ever arrived; the note does.
// A station stopped at any point of a finalize knows afterwards whether its
// return file reached the host, and never sends it twice nor puts the
// finished order back in the queue.
//
// The note ("<program folder>.return") says "sending" with the name of a
// temporary that holds the whole file in RTN, written before the last
// rename: the temporary still there means the rename did not happen, gone
// means it did. Then it says "sent".

// Sends the program folder's return file to RTN, replacing a file of that
// name there.
Result<void> sendReturnFile(const QString& hostPath, const QString& appPath,
                            const QString& rtnFileName);

// Whether the note says this return file reached RTN; the failure when that
// cannot be told (RTN cannot be read).
Result<bool> returnFileSent(const QString& hostPath, const QString& appPath,
                            const QString& rtnFileName);

// The order leaves the station without this return file sent: a temporary
// that a send cut off by a stop left in RTN goes.
void abandonReturnDelivery(const QString& hostPath, const QString& appPath,
                           const QString& rtnFileName);

// Deletes the note, once the order has left the station.
void forgetReturnDelivery(const QString& appPath);

} // namespace tarvo::host
