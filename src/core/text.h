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

// The text on one line, as the log and the reports show text from outside:
// every control character (C0, DEL, C1) escaped, \r, \n and \t by name
// and the others as \xHH (\x1b for ESC), and a backslash as \\, so that an
// escape always reads back as the character it stands for.
QString escapeControls(const QString& text);

// A single blank for Null or the empty text; any other value unchanged.
QVariant blankIfNull(const QVariant& value);

} // namespace tarvo
