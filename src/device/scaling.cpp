#include "device/scaling.h"

#include <QFileInfo>

namespace tarvo::device {

QSizeF targetSize(QSizeF display, QSizeF base, bool desktopMode) {
    if (desktopMode)
        return base;
    if (display.width() > display.height())
        return display;
    return {display.width(), portraitHeightFactor * display.height()};
}

void ModuleResize::checkDesktopMode() {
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
    if (desktopMode && name == mainForm)
        return base;
    return {target.width() * size.width() / base.width(),
            target.height() * size.height() / base.height()};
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
