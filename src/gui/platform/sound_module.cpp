// The entry of the sound module (tarvo-sound.so), which ModuleSound loads
// from the program's resources: a new wave sound device, owned by the caller.

#include "gui/platform/module_sound.h"
#include "gui/platform/wave_sound.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT tarvo::device::SoundCue* tarvo_make_wave_sound() {
    return new tarvo::ui::WaveSound;
}
