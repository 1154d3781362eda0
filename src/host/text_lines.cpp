/*
 * Splits a file into decoded lines, reading it in chunks of 64 KiB. After open, next scans the
 * buffer from pos_ and calls fill when it finds no line end; fill drops the bytes already handed
 * out, so a long line makes the buffer grow until its end is found. Once next gives nothing, error
 * tells a failed read from the end of the file.
 */
#include "host/text_lines.h"

#include "host/codepage.h"
#include "host/host_files.h"

#include <algorithm>
#include <cerrno>

namespace tarvo::host {

namespace {
constexpr qsizetype chunkSize = 64 * 1024;
}

Result<void> HostLineReader::open(const QString& path) {
    const auto opened = openForReading(file_, path);
    if (opened)
        return {};
    if (opened.failure().number == ENOENT)
        return Failure{53, QStringLiteral("File not found: ") + path};
    return Failure{75, QStringLiteral("Path/File access error: ") + path};
}

// Appends the next chunk; false when nothing more comes.
bool HostLineReader::fill() {
    if (eof_)
        return false;
    // The start of an unfinished line moves to the front, so offsets survive this call only when
    // counted from pos_, as searched is.
    buffer_.remove(0, pos_);
    pos_ = 0;
    const qsizetype old = buffer_.size();
    buffer_.resize(old + chunkSize);
    const qint64 got = file_.read(buffer_.data() + old, chunkSize);
    buffer_.resize(old + qMax<qint64>(got, 0));
    if (got < 0)
        error_ = Failure{57, QStringLiteral("Device I/O error: ") + file_.errorString()};
    eof_ = got <= 0;
    return got > 0;
}

std::optional<QString> HostLineReader::next() {
    qsizetype searched = 0; // bytes after pos_ known to hold no line end
    for (;;) {
        const char* begin = buffer_.constData() + pos_ + searched;
        const char* end = buffer_.constData() + buffer_.size();
        const char* found = std::find_if(begin, end, [](char c) { return c == '\r' || c == '\n'; });
        if (found != end) {
            const qsizetype at = found - buffer_.constData();
            const char ending = *found; // fill() below moves the buffer
            searched = at - pos_;
            // A CR as the last byte: the next byte tells CR LF from a lone CR.
            if (ending == '\r' && at + 1 == buffer_.size() && fill())
                continue;
            QString line = decode1252(QByteArrayView(buffer_).sliced(pos_, searched));
            pos_ += searched + 1;
            // With "AB\r" ending one chunk and "\n" starting the next, the CR is found again at
            // searched = 2 and the LF is skipped here; left in, it would give an extra empty line.
            if (ending == '\r' && pos_ < buffer_.size() && buffer_[pos_] == '\n')
                ++pos_;
            return line;
        }
        searched = buffer_.size() - pos_;
        if (fill())
            continue;
        // A partial line before a read error is not handed out, and a file that ends in a line end
        // gives no empty line after it.
        if (error_ || searched == 0)
            return std::nullopt;
        QString last = decode1252(QByteArrayView(buffer_).sliced(pos_));
        pos_ = buffer_.size();
        return last;
    }
}

} // namespace tarvo::host
