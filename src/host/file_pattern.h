#pragma once

#include "core/result.h"

#include <QString>
#include <QStringList>

namespace tarvo::host {

// File-name patterns as the host's file system reads them: "*" any run of
// characters, "?" one character (or none just before a "." and at the end),
// a final ".*" also matching a name without that part; letter case is
// ignored. Several patterns may be joined by ";".
bool matchesPattern(QStringView name, QStringView pattern);

// A text taken from a file name, to stand in a pattern for itself: each
// character that patterns read ("*", "?", ";") becomes "?", which matches
// one character only.
QString patternText(QStringView text);

// The regular files of a folder whose names match the pattern, in ascending
// order of name; hidden files and symbolic links are not listed. Fails when
// the folder cannot be opened or its reading ends in an error.
Result<QStringList> listFiles(const QString& folder, QStringView pattern);

} // namespace tarvo::host
