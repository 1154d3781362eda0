#pragma once

#include "device/sound_cue.h"

#include <memory>

class QSoundEffect;

namespace tarvo::ui {

// The alert sound on the machine's default audio output. The wave file is
// checked and opened once; playing returns at once.
class WaveSound : public device::SoundCue {
public:
    WaveSound();
    ~WaveSound() override;

    Result<void> load(const QString& path) override;
    void play() override;
    void unload() override;

private:
    std::unique_ptr<QSoundEffect> effect_;
};

} // namespace tarvo::ui
