#pragma once

#include "core/decimal.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarvo::fleet {

// The state of one order line that a scan changes.
struct LineState {
    Decimal shipped;
    bool confirmed = false;
    int exceptionCode = 0;

    bool operator==(const LineState&) const = default;
    QString text() const;
    static std::optional<LineState> fromText(const QString& shipped, const QString& confirmed,
                                             const QString& code);
};

struct OrderLine {
    QStringList fields; // fields 0 to 17 as the station splits them
    qint64 lineNumber = 0;
    qint64 itemNumber = 0;
    Decimal ordered;
    bool unitLine = false;
    Decimal caseCount;
    LineState initial; // what the host sent in fields 14 to 16
};

struct ScanCode {
    QString code;
    qint64 itemNumber = 0;
    int type = 0;
};

// One order part as the host queued it: the order file and its index file.
struct OrderPart {
    QString name; // the queue name of the order file
    QString base; // the name without ".ORD"
    QByteArray customerLine;
    qint32 orderNumber = 0;
    QString pickArea;
    QList<OrderLine> lines;
    QList<ScanCode> codes;

    const OrderLine* line(qint64 lineNumber) const;
    // The first line of the file that holds the item: the line its scans go to.
    const OrderLine* firstLineOf(qint64 itemNumber) const;
    // The codes of an item in the index file's order.
    QList<ScanCode> codesOf(qint64 itemNumber) const;
};

// The fields of a "~" line: every field ends with "~"; text after the last
// one is no field.
QStringList splitFields(const QString& line);

// The index file of a queued order file as the station finds it: the same
// name with ".IDX", else the first name that matches it whatever the letter
// case ("X.ORD" may come with "X.idx").
QString indexPartner(const QString& folder, const QString& orderFile);

// Reads an order file and its index file as the station imports them; false
// with the reason where the station's import stops.
bool readOrderPart(const QString& orderPath, const QString& indexPath, const QString& queueName,
                   OrderPart& part, QString* error);

// Why a station refuses to claim a queued order, by its name and its
// customer line; empty when it may claim it. The station's rules, written
// down again from the picker's side: a name that is not an order file name,
// one holding ";", no order number in characters 23 to 28, or a customer
// line with another order number.
QString claimRefusal(const QString& name, const QByteArray& customerLine);

// Compares a return file with its order part, the expected line states, the
// finalizing user, the bundles and the location; the differences, one text
// each.
QStringList compareReturnFile(const QByteArray& bytes, const OrderPart& part,
                              const QMap<qint64, LineState>& expected, qint32 userNumber,
                              const QString& bundles, const QString& location);

} // namespace tarvo::fleet
