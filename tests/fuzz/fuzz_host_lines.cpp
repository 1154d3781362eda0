// The host's text files as lines: the streaming reader of order files and the
// whole-file reader of reference files read the same lines from any bytes,
// and the lines with their ends give back every byte.

#include "fuzz_check.h"
#include "host/codepage.h"
#include "host/reference_files.h"
#include "host/text_lines.h"

#include <QFile>
#include <QTemporaryDir>

using namespace tarvo;
using fuzz::check;

namespace {

// The streaming reader fills its buffer in chunks of this size.
constexpr qsizetype readerChunk = 64 * 1024;

QStringList readLines(const QString& path) {
    host::HostLineReader reader;
    check(reader.open(path).ok(), "a written file opens");
    QStringList lines;
    while (const auto line = reader.next())
        lines << *line;
    check(!reader.error(), "a file reads without error");
    return lines;
}

void checkFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
              file.write(bytes) == bytes.size(),
          "fuzz input written");
    file.close();
    const QStringList lines = readLines(path);
    check(lines == host::hostLines(bytes), "both readers read the same lines");
    // Each line ended by a CR is the file with CR LF and a lone LF as CR and a
    // last end added.
    QByteArray rebuilt;
    for (const QString& line : lines) {
        check(!line.contains(u'\r') && !line.contains(u'\n'), "no line holds a CR or LF");
        rebuilt += host::encode1252(line) + '\r';
    }
    QByteArray ended = bytes;
    ended.replace("\r\n", "\r").replace('\n', '\r');
    if (!ended.isEmpty() && !ended.endsWith('\r'))
        ended += '\r';
    check(rebuilt == ended, "the lines and their ends are the whole file");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QTemporaryDir dir;
    check(dir.isValid(), "temporary folder made");
    const QString path = dir.filePath(QStringLiteral("lines.dat"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    check(host::encode1252(host::decode1252(bytes)) == bytes, "the code page keeps every byte");
    checkFile(path, bytes);
    // Again after a long first line, so that the reader's chunk ends within the
    // input's first 16 bytes (a CR LF split across two chunks among them).
    if (size > 0) {
        QByteArray padded(readerChunk - 1 - (data[0] & 15), 'x');
        checkFile(path, padded + bytes);
    }
    return 0;
}
