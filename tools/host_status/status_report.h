#pragma once

#include "host_status/host_status.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace tarvo::tools {

// The status of a host folder as text tables for a person, one section each,
// and as JSON for scripts; `hostPath` is the folder as the user named it.
QString statusTable(const HostStatus& status, const QString& hostPath);
QByteArray statusJson(const HostStatus& status, const QString& hostPath);

// A time and a length of time as the reports show them: "2026-12-15 10:30",
// "45 min", "2 h 05 min", "1 d 03 h".
QString reportTime(const QDateTime& time);
QString reportDuration(qint64 minutes);
// What is under way: "claim", "return", "finalize" or "write".
QString reportKind(InFlight::Kind kind);

} // namespace tarvo::tools
