#pragma once

#include "host/reference_files.h"
#include "station/station.h"

#include <QString>
#include <QStringList>

namespace tarvo::options {

// The entries of the options menu, by their index (-1: none selected).
enum MenuEntry : int {
    ContinueEntry = 0,
    ExitEntry = 1,
    SignOnEntry = 2,
    SignOffEntry = 3,
    SettingsEntry = 4,
    RefreshEntry = 5,
    UtilitiesEntry = 6,
    SoundCheckEntry = 7,
};
const QStringList& menuEntries();

QString optionsTitle(const StationState& state);

enum class Panel { None, Settings, SignOn, Refresh, Utilities };

// The selection of the menu list stays as it is.
constexpr int keepSelection = -1;

// What the options screen does after "OK" under the menu.
struct MenuOutcome {
    bool close = false;
    Panel panel = Panel::None;
    int select = keepSelection;
};

// What the options screen does after a panel's button.
struct PanelOutcome {
    bool closePanel = true;
    int select = keepSelection;
};

// The Settings panel as it opens.
struct SettingsForm {
    QString path;
    QStringList sections;
    int selected = 0;
    QString currentUser;
};

// The sign-on panel as it opens.
struct SignOnForm {
    QStringList users; // "Select User ID" first
    QString currentUser;
};

// The options screen without its widgets: one visit, from load to close.
// The screen shows what these return and asks the picker nothing itself.
class OptionsMenu {
public:
    explicit OptionsMenu(Station& station) : station_(station) {}

    bool settingsChanged() const { return settingsChanged_; }
    // The entry the screen closes with: the last one confirmed, or "Exit
    // Application" once a utility ends the station.
    MenuEntry choice() const { return choice_; }
    void endStation() { choice_ = ExitEntry; }

    // "OK" under the menu, with the selected entry.
    MenuOutcome confirm(int entry);

    SettingsForm openSettings();
    PanelOutcome saveSettings(const QString& pathText, const QString& section);
    PanelOutcome cancelSettings() { return {true, keepSelection}; }

    SignOnForm openSignOn();
    // The sign-on check for the entry chosen in the user list.
    PanelOutcome signOn(int userIndex, const QString& password);
    PanelOutcome cancelSignOn() { return {true, ContinueEntry}; }

    // "Refresh" asks first, then loads the host's reference files.
    PanelOutcome refresh(const host::Progress& progress = {});
    PanelOutcome cancelRefresh() { return {true, ContinueEntry}; }

    PanelOutcome exitUtilities() { return {true, keepSelection}; }

private:
    PanelOutcome checkSignOn(int userIndex, const QString& password);
    MenuOutcome exitApplication();
    void signOff();
    QString currentUserLine() const;
    void refuseWithoutDatabase(int entry);

    Station& station_;
    bool settingsChanged_ = false;
    MenuEntry choice_ = ContinueEntry;
    QStringList users_;
};

} // namespace tarvo::options
