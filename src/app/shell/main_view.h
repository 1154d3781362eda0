#pragma once

#include <QString>

namespace tarvo {

// What the start-up sequence and the operations of the station ask of the
// main screen. The widget screen implements it; tests put a recording one in
// its place.
class MainView {
public:
    virtual ~MainView() = default;

    // Scales the screen to the display; the first call sets the reference.
    virtual void scaleToDisplay() = 0;
    virtual void setTitle(const QString& title) = 0;
    // The item panel and the order information panel.
    virtual void hideDetailPanels() = 0;
    // The "Sec" sort button shown in bold, the others normal.
    virtual void markSectionSortActive() = 0;

    // The named states of the main screen.
    virtual void disableAll() = 0;
    virtual void disableDetails() = 0;
    virtual void enableDetails() = 0;

    virtual void setGetOrderEnabled(bool enabled) = 0;
    virtual void setFinalizeEnabled(bool enabled) = 0;
    virtual void setScanPanelVisible(bool visible) = 0;
    virtual void setInfoEnabled(bool enabled) = 0;
};

} // namespace tarvo
