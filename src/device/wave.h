#pragma once

#include <QByteArray>
#include <QString>

namespace tarvo::device {

// Whether the bytes are a PCM wave file that the sound device can play; when
// not, why.
bool isPlayableWave(const QByteArray& bytes, QString* problem = nullptr);

// The station's alert: a short two-pitch beep as a 16-bit mono PCM wave file.
QByteArray alertToneWave();

} // namespace tarvo::device
