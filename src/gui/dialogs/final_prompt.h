#pragma once

#include "gui/dialogs/station_dialogs.h"
#include "station/prompt.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace tarvo::ui {

// "finalPrompt", the finalize screen: choosing (the list and its "OK") or
// entering (the bundles and location panel over them). It closes only
// through "Order Complete" or "Continue Processing".
class FinalPrompt : public StationDialog {
    Q_OBJECT
public:
    FinalPrompt(QWidget* parent, FinalizeScreen& screen);
    FinalAnswer choice() const { return choice_; }

private:
    void onOk();
    void onPanelOk();
    void showTexts();

    FinalizeScreen& screen_;
    QListWidget* list_;
    QLabel* status_;
    QLabel* bundles_;
    QPushButton* ok_;
    QWidget* panel_;
    QLabel* bundleValue_;
    QLabel* locationValue_;
    FinalAnswer choice_ = FinalAnswer::ContinueProcessing;
};

} // namespace tarvo::ui
