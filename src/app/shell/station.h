#pragma once

#include "dialogs.h"
#include "line_view.h"
#include "main_fields.h"
#include "main_view.h"
#include "sound_cue.h"
#include "station_state.h"

#include <QString>

#include <optional>

namespace tarvo {

// The station without its widgets: the program-wide state, the shared main
// screen fields and the operations that run on them. The screens call these
// operations and ask the picker only through the prompt interface.
class Station {
public:
    Station(StationState& state, Prompt& prompt, MainView& view, device::SoundCue& sound);

    // The start-up sequence, run when the main screen is created.
    void startUp(const QString& programFolder, const QString& version);

    // Whether the database was found and opened at start-up.
    bool hasDatabase() const { return databaseReady_; }

    // "GO" with the text of the scan entry box, and "Manual Confirm" on the
    // list's selected line.
    void scanEntry(const QString& text, picking::LineView& lines);
    void manualConfirm(picking::LineView& lines);

    StationState& state;
    Dialogs dialogs;
    MainView& view;
    device::SoundCue& sound;
    MainFields fields;

private:
    bool checkDatabase();
    void loadCategoryNames();
    void applyWorkSection();
    void greetUser();
    void checkForPending();
    void loadSound();

    bool databaseReady_ = false;
};

// The program folder as the state holds it: trimmed, ending in "/".
QString programFolderPath(const QString& folder);

// "Version major.minor.revision" from a version text such as "0.1.0".
QString versionTextFor(const QString& version);

} // namespace tarvo
