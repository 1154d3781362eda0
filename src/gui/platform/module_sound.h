#pragma once

#include "device/sound_cue.h"

#include <memory>

namespace tarvo::ui {

// The file name of the module that holds the wave sound device, and the
// function in it that makes a device.
inline constexpr char soundModuleName[] = "tarvo-sound.so";
inline constexpr char soundModuleEntry[] = "tarvo_make_wave_sound";

// The module's bytes in the resources of a program that carries it.
inline constexpr char carriedSoundModule[] = ":/sound/tarvo-sound.so";

// The alert sound of the station program. The wave sound device needs Qt
// Multimedia and the audio system's libraries, which the first screen does
// not, so it lives in a module of its own that is loaded when the sound is
// first opened, after the start-up has painted the screen. Without the
// module the sound cannot be opened, and load says why.
class ModuleSound : public device::SoundCue {
public:
    // The module the program carries in its resources, loaded from memory:
    // the program file alone holds all it needs.
    ModuleSound();
    // The module in this file.
    explicit ModuleSound(const QString& modulePath);
    ~ModuleSound() override;

    Result<void> load(const QString& path) override;
    void play() override;
    void unload() override;

private:
    QString modulePath_;
    std::unique_ptr<device::SoundCue> device_;
};

} // namespace tarvo::ui
