/*
 * Lets a test observe what the station does to its main screen. Some overrides append their name
 * to `calls`, which keeps their order; the others overwrite a field, which keeps the last value
 * only and leaves no trace in `calls`. A test therefore checks sequences through the list and end
 * states through the fields.
 */
#pragma once

#include "station/main_view.h"

#include <QStringList>

#include <optional>

namespace tarvo::testing {

// A main screen without widgets: records the calls and keeps the few states
// the start-up sequence sets directly.
class RecordingView : public MainView {
public:
    QStringList calls;
    QString title;
    // The flags start as true, so a test that finds one false knows the station switched it off.
    bool getOrderEnabled = true;
    bool finalizeEnabled = true;
    bool scanPanelVisible = true;
    bool infoEnabled = true;
    // Changed by markSortActive alone; markSectionSortActive shows up in `calls` instead.
    int activeSort = 0;
    std::array<QString, 9> orderLabels;
    QString taxLine;
    std::optional<picking::ItemDetail> detail; // nothing while the panel is hidden

    void scaleToDisplay() override { calls << "scaleToDisplay"; }
    void setTitle(const QString& t) override { title = t; }
    void hideDetailPanels() override { calls << "hideDetailPanels"; }
    void markSectionSortActive() override { calls << "markSectionSortActive"; }
    // Only recorded: the enabled flags above keep their values.
    void disableAll() override { calls << "disableAll"; }
    void disableDetails() override { calls << "disableDetails"; }
    void enableDetails() override { calls << "enableDetails"; }
    void setGetOrderEnabled(bool e) override { getOrderEnabled = e; }
    void setFinalizeEnabled(bool e) override { finalizeEnabled = e; }
    void setScanPanelVisible(bool v) override { scanPanelVisible = v; }
    void setInfoEnabled(bool e) override { infoEnabled = e; }
    void setScanFocus() override { calls << "setScanFocus"; }
    void markSortActive(int button) override { activeSort = button; }
    void showOrderInfo(const std::array<QString, 9>& labels, const QString& tax) override {
        orderLabels = labels;
        taxLine = tax;
    }
    void clearScanEntry() override { calls << "clearScanEntry"; }
    void showItemDetail(const picking::ItemDetail& d) override { detail = d; }
    void hideItemDetail() override { detail.reset(); }
    // Does not bring back a detail that hideItemDetail has dropped.
    void restoreItemDetail() override { calls << "restoreItemDetail"; }
};

} // namespace tarvo::testing
