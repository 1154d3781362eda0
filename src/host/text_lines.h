#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

namespace tarvo::host {

// Reads a host text file one line at a time without holding more than a
// buffer and the current line. A line ends at CR LF, at a lone CR or at a
// lone LF, as hosts write them; the last line needs no ending.
class HostLineReader {
public:
    // Fails with 53 when the file is missing, 75 when it cannot be opened.
    Result<void> open(const QString& path);
    // The next line, decoded from Windows-1252, without its ending; nothing at
    // the end of the file or on a read error (then error() tells which).
    std::optional<QString> next();
    std::optional<Failure> error() const { return error_; }

private:
    bool fill();

    QFile file_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    bool eof_ = false;
    std::optional<Failure> error_;
};

} // namespace tarvo::host
