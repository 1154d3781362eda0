#pragma once

#include "host_status/host_status.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace tarvo::tools {

struct BoardOptions {
    std::optional<int> claimsOlderThanMin; // claims held longer are marked
    std::optional<int> refreshSeconds;     // the page reloads itself at this pace
};

// The floor board: the status of a host folder as one HTML page for a wall
// screen or a phone, with nothing from outside it (inline style and SVG, no
// script). Every text from the host is escaped. `hostPath` is the folder as
// the user named it. The status should list every claim: the board marks
// the old ones instead of leaving the others out.
QByteArray floorBoardHtml(const HostStatus& status, const QString& hostPath,
                          const BoardOptions& options);

// The board when the host folder cannot be read: the time, the folder and why.
QByteArray floorBoardUnreadable(const QDateTime& now, const QString& hostPath,
                                const QString& reason, const BoardOptions& options);

} // namespace tarvo::tools
