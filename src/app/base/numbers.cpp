/*
 * Tests whether text is a number and turns it into a whole number of a given bit width, reporting
 * error 13 or 6 through the optional failure pointer.
 */
#include "numbers.h"

#include <QRegularExpression>

#include <cmath>

namespace tarvo {

bool isNumeric(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    return pattern.match(text).hasMatch();
}

std::optional<qint64> toWholeNumber(const QString& text, int bits, Failure* failure) {
    if (!isNumeric(text)) {
        if (failure)
            *failure = {13, QStringLiteral("Type mismatch")};
        return std::nullopt;
    }
    const qint64 max = (qint64(1) << (bits - 1)) - 1;
    const qint64 min = -max - 1;
    bool ok = false;
    qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok) {
        // Text such as "2.5" or "1e3" is refused by toLongLong and read as a double; ties go to
        // the even neighbour, so "2.5" gives 2.
        const double d = std::nearbyint(text.trimmed().toDouble(&ok));
        ok = ok && d >= double(min) && d <= double(max);
        value = ok ? qint64(d) : 0;
    }
    if (!ok || value < min || value > max) {
        if (failure)
            *failure = {6, QStringLiteral("Overflow")};
        return std::nullopt;
    }
    return value;
}

} // namespace tarvo
