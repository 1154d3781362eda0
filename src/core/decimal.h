#pragma once

#include <QString>
#include <QtGlobal>
#include <QVariant>

#include <compare>
#include <optional>

namespace tarvo {

// A fixed-point number with four fractional digits, held as a scaled 64-bit
// integer so that quantities and sums add exactly.
class Decimal {
public:
    static constexpr qint64 Scale = 10000;

    constexpr Decimal() = default;
    constexpr Decimal(int whole) : units_(qint64(whole) * Scale) {}

    static constexpr Decimal fromUnits(qint64 units) {
        Decimal d;
        d.units_ = units;
        return d;
    }
    // Parses plain decimal text ("12", "-2.5", " 3.25 "); more than four
    // fractional digits are rounded half away from zero.
    static std::optional<Decimal> parse(const QString& text);
    // A database value: null and empty count as 0; a double is rounded to
    // four fractional digits.
    static Decimal fromVariant(const QVariant& value);

    constexpr qint64 units() const { return units_; }
    double toDouble() const { return double(units_) / Scale; }
    // Plain digits, "-" when negative, "." as decimal point, no thousands
    // separator and no trailing fractional zeros: 12, 12.5, -0.25.
    QString toString() const;

    constexpr Decimal operator+(Decimal o) const { return fromUnits(units_ + o.units_); }
    constexpr Decimal operator-(Decimal o) const { return fromUnits(units_ - o.units_); }
    constexpr Decimal& operator+=(Decimal o) {
        units_ += o.units_;
        return *this;
    }
    constexpr auto operator<=>(const Decimal&) const = default;

private:
    qint64 units_ = 0;
};

} // namespace tarvo
