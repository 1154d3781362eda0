/*
 * Derives the main screen's target size from the display and the mode, then scales other screens
 * by the ratio of target to base. takeMainForm must come first; until then formSize and ratios
 * change nothing.
 */
#include "device/scaling.h"

#include <QFileInfo>

#include <algorithm>

namespace tarvo::device {

QSizeF targetSize(QSizeF display, QSizeF base, bool desktopMode) {
    if (desktopMode) {
        if (display.isEmpty() || base.isEmpty())
            return base;
        // The 1.0 allows shrinking but no growth: a base of 400 x 600 on an 800 x 480 display
        // gives min(1, 2, 0.8), so 320 x 480.
        const double fit =
            std::min({1.0, display.width() / base.width(), display.height() / base.height()});
        return base * fit;
    }
    if (display.width() > display.height())
        return display;
    return {display.width(), portraitHeightFactor * display.height()};
}

void ModuleResize::checkDesktopMode() {
    // The name is appended as it is, so appPath must end with a separator.
    desktopMode = QFileInfo::exists(appPath + desktopMarkerName);
}

void ModuleResize::takeMainForm(const QString& name, QSizeF size, QSizeF display) {
    mainForm = name;
    checkDesktopMode();
    base = size;
    target = targetSize(display, base, desktopMode);
}

QSizeF ModuleResize::formSize(const QString& name, QSizeF size) const {
    if (base.isEmpty())
        return size;
    if (name == mainForm)
        return target;
    return {target.width() * size.width() / base.width(),
            target.height() * size.height() / base.height()};
}

QSizeF ModuleResize::ratios() const {
    if (base.isEmpty() || target.isEmpty())
        return {1, 1};
    return {target.width() / base.width(), target.height() / base.height()};
}

void ModuleResize::setDesktopMode(bool on, QSizeF display) {
    desktopMode = on;
    target = targetSize(display, base, on);
}

ModuleResize& moduleResize() {
    static ModuleResize module;
    return module;
}

} // namespace tarvo::device
