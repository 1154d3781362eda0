#include "gui/platform/wave_sound.h"

#include "device/wave.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <cerrno>

namespace tarvo::ui {

WaveSound::WaveSound() = default;
WaveSound::~WaveSound() = default;

// The file is checked here, because the device decodes it later in the
// background and would fail without a word.
bool WaveSound::load(const QString& path, Failure* failure) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *failure = {EACCES, file.errorString() + QStringLiteral(": ") + path};
        return false;
    }
    QString problem;
    if (!device::isPlayableWave(file.readAll(), &problem)) {
        *failure = {EINVAL, problem + QStringLiteral(": ") + path};
        return false;
    }
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull()) {
        *failure = {ENODEV, QStringLiteral("No audio output device")};
        return false;
    }
    effect_ = std::make_unique<QSoundEffect>(output);
    effect_->setSource(QUrl::fromLocalFile(path));
    return true;
}

void WaveSound::play() {
    if (effect_)
        effect_->play();
}

void WaveSound::unload() {
    effect_.reset();
}

} // namespace tarvo::ui
