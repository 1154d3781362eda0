#include "scaling.h"

namespace tarvo::device {

QSizeF targetSize(QSizeF display, QSizeF base, bool desktopMode) {
    if (desktopMode)
        return base;
    if (display.width() > display.height())
        return display;
    return {display.width(), portraitHeightFactor * display.height()};
}

} // namespace tarvo::device
