#pragma once

namespace tarvo::device {

// The alert sound. The station opens it once at start-up, plays it on demand
// and releases it at the end.
class SoundCue {
public:
    virtual ~SoundCue() = default;
    // Prepares the device; true when the cue can be played.
    virtual bool load() = 0;
    virtual void play() = 0;
    virtual void unload() = 0;
};

// A cue that makes no sound, for headless stations and tests.
class SilentCue : public SoundCue {
public:
    bool load() override { return true; }
    void play() override { ++plays; }
    void unload() override {}
    int plays = 0;
};

} // namespace tarvo::device
