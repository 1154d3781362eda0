#pragma once

#include <QSizeF>
#include <QString>

namespace tarvo::device {

// The outer size the main screen is given on a display: its design size in
// DESKTOP mode; otherwise the whole display when it is wider than high, and
// the display's width with this share of its height when it is not. A design
// size that does not fit the display shrinks to fit it, in its proportions:
// no screen reaches past the display's edges.
inline constexpr double portraitHeightFactor = 0.7;

QSizeF targetSize(QSizeF display, QSizeF base, bool desktopMode);

// The marker file whose presence in the program folder is DESKTOP mode.
inline const QString desktopMarkerName = QStringLiteral("desktopMode.dat");

// The state of the screen scaling, one instance for the process. Every
// screen is scaled by the ratios of the main screen's target size to its
// design size, so that screens keep their sizes relative to the main screen.
class ModuleResize {
public:
    bool desktopMode = false;
    QString mainForm; // the main screen's name, remembered at its first scaling
    QSizeF base;      // the main screen's design size
    QSizeF target;    // the size the main screen is given
    QString appPath;  // the program folder, where the DESKTOP marker lies
    // Stands in for the display's size when not empty (tests, odd screens).
    QSizeF displayOverride;

    // DESKTOP mode is on exactly when the marker file exists.
    void checkDesktopMode();
    // The main screen's first scaling: its size becomes the base, and the
    // target follows from the display and the mode.
    void takeMainForm(const QString& name, QSizeF size, QSizeF display);
    // The new size of a screen of this name and size; the size unchanged
    // before the main screen has been scaled. The main screen is given the
    // target whatever size it has now.
    QSizeF formSize(const QString& name, QSizeF size) const;
    // The width and height ratios of the target to the design size: 1 and 1
    // before the main screen has been scaled.
    QSizeF ratios() const;
    // Switches the mode; the target becomes the design size, or the display's.
    void setDesktopMode(bool on, QSizeF display);
};

// The one instance.
ModuleResize& moduleResize();

} // namespace tarvo::device
