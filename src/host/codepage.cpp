/*
 * Maps host bytes to UTF-16 units one for one, through a table for 0x80 to 0x9F and its reverse;
 * file names try UTF-8 first.
 */
#include "host/codepage.h"

#include <QHash>
#include <QStringDecoder>

namespace tarvo::host {

namespace {

// Bytes 0x80 to 0x9F; the undefined ones keep their C1 control character.
constexpr char16_t high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

const QHash<char16_t, char>& reverseHigh() {
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        for (int i = 0; i < 32; ++i)
            t.insert(high[i], char(0x80 + i));
        return t;
    }();
    return table;
}

} // namespace

QString decode1252(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char byte : bytes) {
        // Plain char may be signed: 0x80 would then be -128 and miss the range test.
        const unsigned char b = static_cast<unsigned char>(byte);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? high[b - 0x80] : char16_t(b));
    }
    return text;
}

QByteArray encode1252(QStringView text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // 0x20AC is found in the reverse table as 0x80; 0x0085 is not in it and becomes "?", as
        // does each half of a surrogate pair.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
            *out++ = char(u);
        else
            *out++ = reverseHigh().value(u, '?');
    }
    return bytes;
}

QString decodeFileName(QByteArrayView bytes) {
    // Stateless counts a sequence cut off at the end as an error, so a name ending in a lone 0xE4
    // falls back to the code page.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? decode1252(bytes) : text;
}

} // namespace tarvo::host
