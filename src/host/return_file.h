#pragma once

#include "core/result.h"
#include "store/database.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace tarvo::host {

// A value as a return file writes it: null as nothing, a number as plain
// decimal digits ("-" when negative, "." as decimal point, no leading zeros,
// no thousands separator, no trailing fractional zeros), a text as stored.
QString returnFieldText(const QVariant& value);

// A time of day as "hhmmss"; nothing when the value is not a time.
QString hhmmss(const QVariant& timeOfDay);

// The whole return file of the order held in the store: the header line of
// the pending file copied byte for byte, the order lines in ascending line
// number, the totals line and the location line, each ended by CR LF, in the
// host's code page. The header row must already carry the finalize stamp.
Result<QByteArray> buildReturnFile(store::Database& db, qint32 orderNumber,
                                   const QByteArray& headerLine);

// The first line of a file, without its line end, byte for byte: it ends at
// the first CR or LF, as the import reads lines.
Result<QByteArray> readFirstLine(const QString& path);

} // namespace tarvo::host
