#pragma once

#include "core/result.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace tarvo::store {
class Session;
}

namespace tarvo::host {

// The fields of one line of an order or index file, by position. Every field
// is followed by a "~"; text after the last "~" belongs to no field. Each
// array has more slots than the line kind keeps: the spare slots stay empty.
using CustomerFields = std::array<QString, 20>; // fields 0 to 13 kept
using DetailFields = std::array<QString, 21>;   // fields 0 to 17 kept
using UpcFields = std::array<QString, 5>;       // fields 0 to 4 kept
using TotalsFields = std::array<QString, 8>;    // fields 0 to 7 kept

CustomerFields parseCustomer(QStringView line);
// An order line of exactly 17 fields (0 to 16) gets "1" in slot 17.
// `count` receives the number of fields the line holds (at most 18).
DetailFields parseDetail(QStringView line, int* count = nullptr);
UpcFields parseUPC(QStringView line);
TotalsFields parseTTL(QStringView line);

// A totals line starts with "TTL" in capitals; "ttl" starts an order line.
bool isTotalsLine(QStringView line);

// The order date of a customer line, month before day as in the US:
// MM/DD/YYYY, M/D/YYYY, MM/DD/YY (years 30 to 99 in the 1900s, the rest in
// the 2000s), the same with "-" between the parts, YYYY-MM-DD, YYYY/MM/DD,
// and "Dec 15, 2026" or "December 15 2026"; any of them may be followed by a
// time of day, which is not kept. Blanks around it are allowed.
std::optional<QDate> orderDateFromText(const QString& text);

// The part of an order a claim took, as the queue name and the signed-on
// user give it: stored with the order's header.
struct OrderPart {
    qint32 partNumber = 0;
    qint32 partCount = 0;
    QString pickArea;
    qint32 userNumber = 0;
};

// What an import stored: the order's number and date from its customer line.
struct ImportedOrder {
    qint32 orderNumber = 0;
    QDate orderDate;
};

// Imports the local copies of a claimed order file and its index file into
// Order_Detail, Order_Header and UPC as one transaction: every row is
// inserted as soon as its line is split, and the order is committed only
// when every line and code is in. An order line of fewer than 17 fields (cut
// short by a transfer or a host still writing) ends the import: its missing
// shipped quantity, exception code and flag would make it a confirmed line
// nobody picked. An empty order file, and one without a single order line,
// is refused with a message that says so. On any failure nothing of the
// order stays; the failure names
// the file and line where the import stopped. The session's connection is
// opened once the order file's customer line is read.
Result<ImportedOrder> importOrder(store::Session& session, const OrderPart& part,
                                  const QString& localOrderFile, const QString& localIndexFile);

} // namespace tarvo::host
