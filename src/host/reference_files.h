#pragma once

#include "core/failure.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tarvo::store {
class Session;
}

namespace tarvo::host {

// Reports the loading of a long file: lines done so far, lines in all.
using Progress = std::function<void(int done, int total)>;

// The lines of a host text file. A line ends at CR LF, at a lone CR or at a
// lone LF, which are not part of it; a last line without an end counts too.
QStringList hostLines(QByteArrayView bytes);

// The five fields of a "~" line: text after the fifth "~" is ignored and
// fields missing at the end are empty. No value is trimmed.
QStringList tildeFields(const QString& line);

// The reference files at the root of the host folder.
enum class ReferenceFile {
    Categories, // "scats.dat": category names and the host's settings
    Users,      // "eu.dat"
    Areas,      // "area.dat"
};
// Its name in the host folder.
QString referenceFileName(ReferenceFile file);

// What the load of one reference file did. A missing file loads nothing; a
// line that cannot be stored stops its file, and the rows stored before it
// stay.
struct ReferenceLoad {
    bool found = false;                   // the file is in the host folder
    bool read = false;                    // it could be read and the store opened
    int lines = 0;                        // lines in the file
    QStringList zeroNumberUsers;          // user IDs left out for their user number 0
    std::optional<Failure> failure;       // the read, or the line that stopped the file
    std::optional<Failure> commitFailure; // the store refused the rows
};
// The session's connection is opened once the file is read.
ReferenceLoad loadReferenceFile(ReferenceFile file, const QString& hostPath,
                                store::Session& session, const Progress& progress = {});

} // namespace tarvo::host
