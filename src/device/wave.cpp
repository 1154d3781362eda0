/*
 * Checks wave files held in memory and builds one. isPlayableWave walks the RIFF chunks until a
 * format and some sound are found or a reason to refuse turns up; alertToneWave computes the
 * samples first, since the header must state their length. The small helpers fix the byte order as
 * little-endian, whatever the machine's own.
 */
#include "device/wave.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvo::device {

namespace {

// Checks no bounds: the caller makes sure that four bytes lie at this offset.
quint32 le32(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 le16(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// Returns false so that a check can give its reason and leave in one statement; a null problem
// drops the reason.
bool fail(QString* problem, const char* text) {
    if (problem)
        *problem = QString::fromLatin1(text);
    return false;
}

void put32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void put16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

} // namespace

bool isPlayableWave(const QByteArray& bytes, QString* problem) {
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return fail(problem, "Not a wave file");
    bool formatSeen = false;
    // Chunks follow the header, each padded to an even length.
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = le32(bytes, at + 4);
        const qsizetype body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > bytes.size())
                return fail(problem, "Damaged wave format");
            const quint16 tag = le16(bytes, body);
            const quint16 channels = le16(bytes, body + 2);
            const quint32 rate = le32(bytes, body + 4);
            const quint16 bits = le16(bytes, body + 14);
            // Tag 1 is plain PCM, 0xFFFE the extensible format.
            if (tag != 1 && tag != 0xFFFE)
                return fail(problem, "Not a PCM wave file");
            if (channels == 0 || rate == 0 || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
                return fail(problem, "Unsupported wave format");
            formatSeen = true;
        } else if (id == "data") {
            if (!formatSeen)
                return fail(problem, "Damaged wave format");
            // One byte of sound is enough; a chunk that claims more than the bytes present still
            // passes.
            if (size == 0 || body >= bytes.size())
                return fail(problem, "The wave file holds no sound");
            return true;
        }
        // The size field leaves out the pad byte: a chunk at 12 of size 5 has its body at 20 and
        // its successor at 26.
        at = body + size + (size & 1);
    }
    return fail(problem, "The wave file holds no sound");
}

QByteArray alertToneWave() {
    constexpr int rate = 22050;
    constexpr int samples = rate * 3 / 10; // 0.3 s
    constexpr int fade = rate / 100;       // 10 ms in and out, so it does not click
    QByteArray pcm;
    pcm.reserve(samples * 2);
    for (int i = 0; i < samples; ++i) {
        // A high pitch then a higher one: noticed across a noisy warehouse.
        const double hertz = i < samples / 2 ? 1320.0 : 1760.0;
        // The smallest ramp wins: with a fade of 220 samples, sample 110 has half the volume, and
        // the first and last samples are 0.
        const double envelope = std::min({1.0, double(i) / fade, double(samples - 1 - i) / fade});
        const double value = 0.6 * envelope * std::sin(2 * std::numbers::pi * hertz * i / rate);
        put16(pcm, quint16(qint16(std::lround(value * 32767))));
    }
    QByteArray out;
    out.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes, so it counts 36 of the 44 header bytes plus
    // the samples: 36 + 13230 = 13266.
    put32(out, quint32(36 + pcm.size()));
    out.append("WAVEfmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, rate);
    put32(out, rate * 2); // bytes per second
    put16(out, 2);        // bytes per sample frame
    put16(out, 16);       // bits per sample
    out.append("data");
    put32(out, quint32(pcm.size()));
    out.append(pcm);
    return out;
}

} // namespace tarvo::device
