#pragma once

#include "host_status/host_status.h"

#include <QByteArray>
#include <QString>

namespace tarvo::tools {

// The status of a host folder as text tables for a person, one section each,
// and as JSON for scripts; `hostPath` is the folder as the user named it.
QString statusTable(const HostStatus& status, const QString& hostPath);
QByteArray statusJson(const HostStatus& status, const QString& hostPath);

} // namespace tarvo::tools
