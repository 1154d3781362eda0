#pragma once

#include <QSizeF>

namespace tarvo::device {

// The outer size the main screen is given on a display: its design size in
// DESKTOP mode; otherwise the whole display when it is wider than high, and
// the display's width with this share of its height when it is not.
inline constexpr double portraitHeightFactor = 0.7;

QSizeF targetSize(QSizeF display, QSizeF base, bool desktopMode);

} // namespace tarvo::device
