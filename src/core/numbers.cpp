#include "core/numbers.h"

#include <algorithm>
#include <cmath>

namespace tarvo {

namespace {

// Blanks as the number rules count them: space, tab, line feed, vertical
// tab, form feed and carriage return; no other character.
bool isBlank(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// A run of at most 18 digits after an optional sign, nothing else: the most
// common form by far, read without the general conversion.
std::optional<qint64> plainWhole(QStringView text) {
    qsizetype i = text.startsWith(u'-') || text.startsWith(u'+') ? 1 : 0;
    const qsizetype digits = text.size() - i;
    if (digits < 1 || digits > 18)
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return text.startsWith(u'-') ? -value : value;
}

// Digits with an optional sign and decimal point, at most 15 of them: the
// digits as an integer and the power of ten are both exact doubles, so one
// division gives the nearest double, as the general conversion does.
std::optional<double> plainDecimal(QStringView text) {
    static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = text.startsWith(u'-');
    qsizetype i = negative || text.startsWith(u'+') ? 1 : 0;
    qint64 mantissa = 0;
    int digits = 0;
    int fraction = -1; // digits after the point; -1 without a point
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'.' && fraction < 0) {
            fraction = 0;
            continue;
        }
        if (!isDigit(c) || ++digits > 15)
            return std::nullopt;
        mantissa = mantissa * 10 + (c - u'0');
        if (fraction >= 0)
            ++fraction;
    }
    if (digits == 0)
        return std::nullopt;
    const double value = double(mantissa) / powers[std::max(fraction, 0)];
    return negative ? -value : value;
}

} // namespace

// Read in one pass, character by character: this runs for every numeric
// field of an order file.
bool isNumeric(QStringView text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto at = [&](qsizetype k) { return k < n ? text[k].unicode() : u'\0'; };
    auto skipDigits = [&] {
        const qsizetype start = i;
        while (i < n && isDigit(text[i].unicode()))
            ++i;
        return i - start;
    };
    while (i < n && isBlank(text[i].unicode()))
        ++i;
    if (at(i) == u'+' || at(i) == u'-')
        ++i;
    qsizetype digits = skipDigits();
    if (at(i) == u'.') {
        ++i;
        digits += skipDigits();
    }
    if (digits == 0)
        return false;
    if (at(i) == u'e' || at(i) == u'E') {
        ++i;
        if (at(i) == u'+' || at(i) == u'-')
            ++i;
        if (skipDigits() == 0)
            return false;
    }
    while (i < n && isBlank(text[i].unicode()))
        ++i;
    return i == n;
}

Result<qint64> toWholeNumber(QStringView text, int bits) {
    const qint64 max = (qint64(1) << (bits - 1)) - 1;
    const qint64 min = -max - 1;
    if (const auto plain = plainWhole(text); plain && *plain >= min && *plain <= max)
        return *plain;
    if (!isNumeric(text))
        return Failure{13, QStringLiteral("Type mismatch")};
    bool ok = false;
    const QStringView trimmed = text.trimmed();
    qint64 value = trimmed.toLongLong(&ok);
    if (!ok) {
        const double d = std::nearbyint(trimmed.toDouble(&ok));
        ok = ok && d >= double(min) && d <= double(max);
        value = ok ? qint64(d) : 0;
    }
    if (!ok || value < min || value > max)
        return Failure{6, QStringLiteral("Overflow")};
    return value;
}

std::optional<double> toRealNumber(QStringView text) {
    if (const auto plain = plainDecimal(text))
        return plain;
    bool ok = isNumeric(text);
    const double value = ok ? text.trimmed().toDouble(&ok) : 0.0;
    if (ok && std::isfinite(value))
        return value;
    return std::nullopt;
}

} // namespace tarvo
