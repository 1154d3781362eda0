#pragma once

#include "gui/dialogs/station_dialogs.h"
#include "station/options.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tarvo::options {

// "optionsPrompt", the options screen: the menu with its "OK" at the top and,
// sharing the area below, the Settings, sign-on, refresh and Utilities
// panels. Its buttons only show what OptionsMenu decides.
class OptionsPrompt : public ui::StationDialog {
    Q_OBJECT
public:
    static constexpr int maxPasswordLength = 5;

    OptionsPrompt(Station& station, QWidget* parent);

    const OptionsMenu& menu() const { return menu_; }

private:
    void buildMenu();
    void buildSettingsPanel();
    void buildSignOnPanel();
    void buildRefreshPanel();
    void buildUtilitiesPanel();

    void confirmEntry();
    void openPanel(Panel panel);
    void closePanel(const PanelOutcome& outcome);
    void signOn();
    void refresh();
    void runUtility();

    Station& station_;
    OptionsMenu menu_;

    QListWidget* menuList_; // List1
    QPushButton* menuOk_;   // Command1
    QWidget* openPanel_ = nullptr;
    QWidget* settingsPanel_;   // frmSettings
    QLineEdit* pathBox_;       // Text1
    QComboBox* sectionList_;   // Combo1
    QLabel* settingsUser_;     // Label4
    QGroupBox* signOnPanel_;   // frmSignon
    QComboBox* userList_;      // Combo2
    QLineEdit* passwordBox_;   // Text3
    QLabel* signOnUser_;       // Label7
    QWidget* refreshPanel_;    // frmRefresh
    QLineEdit* hostPathBox_;   // Text2
    QGroupBox* utilityPanel_;  // frmUtil
    QListWidget* utilityList_; // List2
};

} // namespace tarvo::options
