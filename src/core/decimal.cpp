/*
 * Converts text and database values to the scaled integer a Decimal holds, and back to text. parse
 * reads the digits by hand without going through a double; fromVariant chooses by the value's type
 * and hands other types to parse as text.
 */
#include "core/decimal.h"

#include <cmath>
#include <limits>

namespace tarvo {

std::optional<Decimal> Decimal::parse(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    int i = 0;
    bool negative = false;
    if (t[0] == u'-' || t[0] == u'+') {
        negative = t[0] == u'-';
        ++i;
    }
    qint64 whole = 0;
    qint64 frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    bool anyDigit = false;
    bool inFraction = false;
    constexpr qint64 maxWhole = std::numeric_limits<qint64>::max() / Scale / 10;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'.' && !inFraction) {
            inFraction = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        anyDigit = true;
        const int digit = c.unicode() - u'0';
        if (!inFraction) {
            if (whole > maxWhole)
                return std::nullopt;
            whole = whole * 10 + digit;
        } else if (fracDigits < 4) {
            frac = frac * 10 + digit;
            ++fracDigits;
        } else if (fracDigits == 4) {
            // The fifth fractional digit alone decides the rounding; later ones only have to be
            // digits. "0.12345" gives 1235 units.
            roundUp = digit >= 5;
            ++fracDigits;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    // "2.5" arrives with frac 5 after one digit and leaves with 5000, making 25000 units.
    while (fracDigits < 4) {
        frac *= 10;
        ++fracDigits;
    }
    // The sign comes last, so negatives round away from zero too. A carry needs no extra step:
    // "1.99995" gives 10000 + 9999 + 1 units, which is 2.
    qint64 units = whole * Scale + frac + (roundUp ? 1 : 0);
    return fromUnits(negative ? -units : units);
}

Decimal Decimal::fromVariant(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return fromUnits(value.toLongLong() * Scale);
    case QMetaType::Double:
        return fromUnits(qint64(std::llround(value.toDouble() * Scale)));
    default:
        return parse(value.toString()).value_or(Decimal());
    }
}

QString Decimal::toString() const {
    const bool negative = units_ < 0;
    // Adding 1 before negating keeps the lowest qint64 from overflowing.
    const quint64 magnitude = negative ? quint64(-(units_ + 1)) + 1 : quint64(units_);
    QString text = QString::number(magnitude / Scale);
    quint64 frac = magnitude % Scale;
    if (frac != 0) {
        // The padding keeps leading zeros: 500 units become "0500", then "05", so the text is
        // "0.05".
        QString digits = QString::number(frac).rightJustified(4, u'0');
        while (digits.endsWith(u'0'))
            digits.chop(1);
        text += u'.' + digits;
    }
    return negative ? u'-' + text : text;
}

} // namespace tarvo
