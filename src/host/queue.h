#pragma once

#include "core/result.h"
#include "host/queue_name.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace tarvo::host {

// The number as text with leading zeros up to the length; a longer text is
// returned whole. Null or empty counts as 0.
QString zeroPad(const QVariant& number, int length);

// The return files that let a part be claimed: any return of the part
// before it ("<previous part's prefix>*.RTN"). Empty for a first part or an
// order in one part, which wait for nothing.
QString previousPartReturnPattern(const QueueName& part);

// The order files waiting in the queue folder for a section ("ALL" for every
// one), optionally only those of one six-digit order number; in ascending
// order of name.
Result<QStringList> listQueue(const QString& hostPath, const QString& workSection,
                              const QString& searchOrderNumber);

// Whether the host data folder can be reached: an existing, readable folder
// whose "scats.dat" can be asked for (a missing one is fine).
Result<void> hostReachable(const QString& hostPath);

// The host-folder check, logged: fails when the host data folder cannot be
// reached.
Result<void> checkHost(const QString& hostPath);

// Whether a return file of the part before this one has come back; the
// failure when RTN cannot be listed.
Result<bool> verifyRTN(const QString& hostPath, const QString& rtnPattern);

} // namespace tarvo::host
