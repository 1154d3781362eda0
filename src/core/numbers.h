#pragma once

#include "core/result.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace tarvo {

// Whether a text reads as a number: blanks around it, an optional sign,
// digits with an optional decimal point, and an optional exponent. Letters,
// thousands separators and other punctuation do not.
bool isNumeric(QStringView text);
inline bool isNumeric(const QString& text) {
    return isNumeric(QStringView(text));
}

// A numeric text as a whole number of the given width; a fractional value is
// rounded half to even. Fails with 13 "Type mismatch" for a text that is not
// numeric and with 6 "Overflow" for one that does not fit.
Result<qint64> toWholeNumber(QStringView text, int bits);
inline Result<qint64> toWholeNumber(const QString& text, int bits) {
    return toWholeNumber(QStringView(text), bits);
}

// A numeric text as the nearest double; none for a text that is not numeric
// or whose value is beyond the range of a double.
std::optional<double> toRealNumber(QStringView text);

} // namespace tarvo
