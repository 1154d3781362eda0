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
Result<void> WaveSound::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Failure{EACCES, file.errorString() + QStringLiteral(": ") + path};
    }
    QString problem;
    if (!device::isPlayableWave(file.readAll(), &problem)) {
        return Failure{EINVAL, problem + QStringLiteral(": ") + path};
    }
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull()) {
        return Failure{ENODEV, QStringLiteral("No audio output device")};
    }
    effect_ = std::make_unique<QSoundEffect>(output);
    effect_->setSource(QUrl::fromLocalFile(path));
    return {};
}

void WaveSound::play() {
    if (effect_)
        effect_->play();
}

void WaveSound::unload() {
    effect_.reset();
}

} // namespace tarvo::ui
