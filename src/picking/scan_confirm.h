#pragma once

#include "core/dialogs.h"
#include "core/main_fields.h"
#include "core/station_state.h"
#include "device/sound_cue.h"
#include "picking/line_view.h"
#include "store/database.h"

#include <QString>

namespace tarvo::picking {

// The parts of the station that a scan or a manual confirm works with.
struct PickingContext {
    StationState& state;
    MainFields& fields;
    Dialogs& dialogs;
    device::SoundCue& sound;
    LineView& view;
    // The station's open connection, shared with its line list; without
    // one, each operation opens its own.
    store::Database* db = nullptr;
};

// "GO": checks the entry, finds its item and the line to confirm, decides
// what the scan counts, writes the line and moves the list. Every refusal
// is told to the picker and writes nothing; the entry box keeps the text.
void scanEntry(PickingContext& context, const QString& text);

// "Manual Confirm": confirms the selected line as it stands when it is open,
// makes it open again with nothing counted when it is confirmed.
void manualConfirm(PickingContext& context);

} // namespace tarvo::picking
