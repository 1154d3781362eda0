#pragma once

#include "device/sound_cue.h"
#include "station/station.h"
#include "support/recording_view.h"
#include "support/scripted_prompt.h"

namespace tarvo::testing {

// A station without widgets whose picker is scripted: the prompt plays the
// queued answers and records every word shown, the view records every call,
// the sound stays silent. Tests arrange the state and start it themselves.
struct ScriptedStation {
    StationState state;
    ScriptedPrompt prompt;
    RecordingView view;
    device::SilentCue sound;
    Station station{state, prompt, view, sound};
};

} // namespace tarvo::testing
