/*
 * Turns an order held in the store into the bytes of its return file. buildReturnFile passes over
 * the order lines once, writing, counting and summing them, then reads the header row for the
 * totals and location records. Columns of the order lines go through appendColumn, which works on
 * the raw statement row and has to give the same text as returnFieldText, the path the totals
 * take. A change of format in one therefore belongs in the other as well.
 */
#include "host/return_file.h"

#include "core/decimal.h"
#include "host/codepage.h"
#include "host/host_files.h"
#include "host/host_wait.h"
#include "store/order_tables.h"
#include "store/statement.h"

#include <QFile>
#include <QTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace tarvo::host {

namespace {

// The order line columns of a return line (store::returnLines), in its
// order; Quantity_Shipped is also summed.
constexpr int returnColumns = 15;
// Counted from 0: column 13 is one of the 15 written as they stand, while column 15 lies just past
// them and is written apart, as 1 or 0.
constexpr int shippedColumn = 13;
constexpr int confirmedColumn = 15;

// The '~' ends a field rather than parting two, so an empty text still writes one and the later
// fields keep their places.
void appendField(QByteArray& line, const QString& text) {
    line += encode1252(text);
    line += '~';
}

// A column of the current row as returnFieldText writes the value the Qt
// driver reads, straight into the file's bytes: this runs for every field of
// every line of the order.
void appendColumn(std::string& bytes, const store::Statement& row, int column) {
    char digits[32];
    auto append = [&bytes](QByteArrayView text) { bytes.append(text.data(), size_t(text.size())); };
    switch (row.type(column)) {
    case store::Statement::Type::Null:
        break;
    case store::Statement::Type::Integer: {
        const auto end = std::to_chars(digits, digits + sizeof digits, row.integer(column)).ptr;
        bytes.append(digits, end);
        break;
    }
    case store::Statement::Type::Real: {
        // Below 10^15 the shortest fixed form has no padding zeros in its
        // whole part, and both conversions give the same digits.
        const double value = row.real(column);
        if (std::fabs(value) < 1e15) {
            const auto end =
                std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed).ptr;
            const QByteArrayView text(digits, end - digits);
            // Negative zero would print as "-0"; returnFieldText makes the same exchange.
            append(text == "-0" ? QByteArrayView("0") : text);
        } else {
            append(encode1252(returnFieldText(value)));
        }
        break;
    }
    default: {
        const QByteArrayView utf8 = row.utf8(column);
        // ASCII bytes are the same in UTF-8 and Windows-1252, so such a text is copied as it is;
        // one byte from 0x80 up sends the whole text through the conversion.
        if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; }))
            append(utf8);
        else
            append(encode1252(row.text(column)));
    }
    }
    bytes += '~';
}

} // namespace

QString returnFieldText(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double: {
        const QString text = QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
        return text == u"-0" ? QStringLiteral("0") : text;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return value.toString();
    }
}

QString hhmmss(const QVariant& timeOfDay) {
    // 07:05:09 becomes 070509; a text that does not parse, the empty one of a Null included, gives
    // an empty field in the totals.
    const QTime time = QTime::fromString(timeOfDay.toString(), QStringLiteral("HH:mm:ss"));
    return time.isValid() ? time.toString(QStringLiteral("HHmmss")) : QString();
}

Result<QByteArray> buildReturnFile(store::Database& db, qint32 orderNumber,
                                   const QByteArray& headerLine) {
    QByteArray bytes = headerLine + "\r\n";
    auto lines = store::returnLines(db, orderNumber);
    if (!lines)
        return lines.failure();
    const std::string orderField = QByteArray::number(orderNumber).toStdString() + '~';
    std::string body;
    int lineCount = 0;
    Decimal shipped;
    Result<bool> step = false;
    while ((step = lines->next()) && *step) {
        body += orderField;
        for (int column = 0; column < returnColumns; ++column)
            appendColumn(body, *lines, column);
        // Only the value 1 counts as confirmed; Null and other numbers write 0.
        body += lines->value(confirmedColumn).toInt() == 1 ? "1~\r\n" : "0~\r\n";
        ++lineCount;
        shipped += Decimal::fromVariant(lines->value(shippedColumn));
    }
    // The loop ends alike after the last line and on a failed read; without this test a failure
    // would pass for a shorter order, with totals that agree with it.
    if (!step)
        return step.failure();
    bytes.append(body.data(), qsizetype(body.size()));
    const QString order = QString::number(orderNumber);
    const auto header = store::orderHeaderRow(db, orderNumber);
    if (!header)
        return header.failure();
    const store::Record& row = *header;
    QByteArray totals;
    // TTL and the number share one field: order 4711 with two lines starts with TTL4711~ and has 2
    // as its fourth field.
    appendField(totals, QStringLiteral("TTL") + order);
    appendField(totals, returnFieldText(row.value(QStringLiteral("User_Number01"))));
    appendField(totals, returnFieldText(row.value(QStringLiteral("Bundles01"))));
    appendField(totals, QString::number(lineCount));
    appendField(totals, shipped.toString());
    appendField(totals, hhmmss(row.value(QStringLiteral("Start_Time01"))));
    appendField(totals, hhmmss(row.value(QStringLiteral("End_Time01"))));
    appendField(totals, row.value(QStringLiteral("PickArea")).toString());
    bytes += totals + "\r\n";
    // Unlike the order lines and the totals, this record has no '~' before its CR LF.
    bytes += "LOC" + encode1252(row.value(QStringLiteral("Order_Location")).toString()) + "\r\n";
    return bytes;
}

Result<QByteArray> readFirstLine(const QString& path) {
    return onHost([&]() -> Result<QByteArray> {
        QFile file;
        if (auto opened = openForReading(file, path); !opened)
            return opened.failure();
        QByteArray line;
        char c;
        while (file.getChar(&c) && c != '\r' && c != '\n')
            line += c;
        return line;
    });
}

} // namespace tarvo::host
