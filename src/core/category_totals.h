#pragma once

#include "core/decimal.h"

#include <QString>

#include <array>

namespace tarvo {

// Name of each sales category, slots 0 to 12.
using CategoryNames = std::array<QString, 13>;

// Per sales category 0 to 12, the sum of the ordered or the shipped quantity
// of the order's lines; otherPieces sums categories 2 to 12.
struct PieceTotals {
    std::array<Decimal, 13> categoryPieces{};
    Decimal otherPieces;
};

} // namespace tarvo
