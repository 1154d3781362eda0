#pragma once

#include "station/station.h"

#include <QSizeF>

class QWidget;

namespace tarvo::ui {

// Scales a screen to the display when it loads: the screen by the main
// screen's ratios of target to design size, then every control on it
// (position, size and font by the inner-size ratios; a grid's heading font,
// row font and column widths by the height ratio). The main screen passes
// true once, at start-up, which takes its size and the display as the
// reference; until then other screens keep their size.
void scaleForm(QWidget* form, bool isMainForm);

// For screens that scale when first shown: scales unless already scaled.
void scaleFormOnce(QWidget* form);

// A design size and a design font size as every screen is scaled now: by
// the main screen's ratios of target to design size (unchanged before the
// main screen is scaled). For controls that the screens do not lay out
// themselves, such as the platform's message box.
QSize scaledDesignSize(QSize design);
double scaledDesignPoints(double points);

// The size of the display the main screen is on, in device-independent
// pixels: the part of the screen that windows may use.
QSizeF displaySize();

// Asks, switches DESKTOP mode and rescales the main screen at once. True when
// the mode changed: the calling screen (the options screen) then closes.
bool toggleDesktopMode(Station& station);

} // namespace tarvo::ui
