#pragma once

#include <QByteArray>
#include <QString>

namespace tarvo::host {

// Host files are 8-bit text in the Windows-1252 code page. Every byte maps to
// one character and back, the five bytes the code page leaves undefined
// included, so that text written out again is byte-identical.
QString decode1252(QByteArrayView bytes);
// Characters outside the code page become "?".
QByteArray encode1252(QStringView text);

} // namespace tarvo::host
