#pragma once

#include <QString>

namespace tarvo::fleet {

// A number for a text that is the same in every process and every run, so
// that each station and the fleet decide alike about one order.
inline quint64 stableHash(const QString& text, quint64 seed) {
    quint64 h = 1469598103934665603ULL ^ (seed * 0x9E3779B97F4A7C15ULL);
    for (QChar c : text) {
        h ^= c.unicode();
        h *= 1099511628211ULL;
    }
    return h ^ (h >> 29);
}

// The hash as a share from 0 to 1.
inline double unitShare(quint64 h) {
    return double(h % 1000000) / 1000000.0;
}

} // namespace tarvo::fleet
