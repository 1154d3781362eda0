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

// A file name as a folder holds it: UTF-8 where its bytes are UTF-8, else
// the code page's, as a host that writes names in its own code page leaves
// them on the share.
QString decodeFileName(QByteArrayView bytes);

} // namespace tarvo::host
