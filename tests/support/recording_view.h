#pragma once

#include "main_view.h"

#include <QStringList>

namespace tarvo::testing {

// A main screen without widgets: records the calls and keeps the few states
// the start-up sequence sets directly.
class RecordingView : public MainView {
public:
    QStringList calls;
    QString title;
    bool getOrderEnabled = true;
    bool finalizeEnabled = true;
    bool scanPanelVisible = true;
    bool infoEnabled = true;

    void scaleToDisplay() override { calls << "scaleToDisplay"; }
    void setTitle(const QString& t) override { title = t; }
    void hideDetailPanels() override { calls << "hideDetailPanels"; }
    void markSectionSortActive() override { calls << "markSectionSortActive"; }
    void disableAll() override { calls << "disableAll"; }
    void disableDetails() override { calls << "disableDetails"; }
    void enableDetails() override { calls << "enableDetails"; }
    void setGetOrderEnabled(bool e) override { getOrderEnabled = e; }
    void setFinalizeEnabled(bool e) override { finalizeEnabled = e; }
    void setScanPanelVisible(bool v) override { scanPanelVisible = v; }
    void setInfoEnabled(bool e) override { infoEnabled = e; }
};

} // namespace tarvo::testing
