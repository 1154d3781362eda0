#pragma once

#include "device/sound_cue.h"
#include "picking/line_view.h"
#include "picking/scan_rules.h"
#include "station/dialogs.h"
#include "station/main_fields.h"
#include "station/main_view.h"
#include "station/station_state.h"
#include "store/database.h"
#include "store/session.h"

#include <QString>

namespace tarvo {

// The alert sound, played before a message or prompt the picker must not
// miss; silent while the station's sound is off.
class AlertCue {
public:
    AlertCue(device::SoundCue& sound, bool enabled) : sound_(sound), enabled_(enabled) {}
    void play() {
        if (enabled_)
            sound_.play();
    }

private:
    device::SoundCue& sound_;
    bool enabled_;
};

// The parts of the station that a scan or a manual confirm works with.
struct ScanContext {
    StationState& state;
    MainFields& fields;
    Dialogs& dialogs;
    device::SoundCue& sound;
    picking::LineView& view;
    // The station's session, and its connection as the line list holds it;
    // without that one, the operation asks the session for its connection.
    store::Session& session;
    store::Database* db = nullptr;
    // The main screen, which shows each scan's outcome; none without a screen.
    MainView* screen = nullptr;
};

// "GO": checks the entry, finds its item and the line to confirm, asks the
// picker where the scan does not fit the line, writes the line and moves the
// list. Every refusal is told to the picker and writes nothing; the entry box
// keeps the text.
void scanEntry(ScanContext& context, const QString& text);

// "Manual Confirm": confirms the selected line as it stands when it is open,
// makes it open again with nothing counted when it is confirmed; the picker
// confirms first.
void manualConfirm(ScanContext& context);

// The exception prompt of a scan's question, with "Continue Processing"
// preselected, so that an Enter without a choice leaves the line as it is.
ChoiceRequest scanExceptionPrompt(picking::ScanQuestion question, const picking::ScanLine& line,
                                  const Decimal& quantity);

// "ITEM n", "COMPLETED/CONFIRMED" and the description, shown after a
// quantity above the order was accepted.
QString completionText(const picking::ScanLine& line);

} // namespace tarvo
