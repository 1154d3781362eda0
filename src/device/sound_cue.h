#pragma once

#include "core/result.h"

#include <QString>

#include <functional>

namespace tarvo::device {

// The alert sound. The station opens it once at start-up, plays it on demand
// and releases it at the end.
class SoundCue {
public:
    virtual ~SoundCue() = default;
    // Opens the wave file for playing; the reason when the file or the audio
    // device cannot be used.
    virtual Result<void> load(const QString& path) = 0;
    // Plays the opened sound once; does nothing when nothing is open.
    virtual void play() = 0;
    virtual void unload() = 0;
};

// A cue that makes no sound, for headless stations and tests: it records
// what the station asked of it.
class SilentCue : public SoundCue {
public:
    Result<void> load(const QString& path) override {
        if (loadFailure.number != 0)
            return loadFailure;
        loadedPath = path;
        return {};
    }
    void play() override {
        ++plays;
        if (onPlay)
            onPlay();
    }
    void unload() override { ++unloads; }

    Failure loadFailure; // a number other than 0 makes load fail
    QString loadedPath;
    int plays = 0;
    int unloads = 0;
    std::function<void()> onPlay; // lets a test see when the cue sounds
};

} // namespace tarvo::device
