#pragma once

#include <QString>
#include <QVariant>

namespace tarvo {

// The line end of every file the station writes for the host.
inline const QString CRLF = QStringLiteral("\r\n");

// The text with every "&" doubled, so that a label shows the ampersand
// instead of taking it for an access-key mark.
QString escapeAmpersands(const QString& text);

// The text without the blanks at both ends; tabs and other white space stay.
QString trimBlanks(const QString& text);

// A single blank for Null or the empty text; any other value unchanged.
QVariant blankIfNull(const QVariant& value);

} // namespace tarvo
