#include "return_file.h"

#include "codepage.h"
#include "decimal.h"
#include "host_files.h"

#include <QFile>
#include <QSqlError>
#include <QTime>

namespace tarvo::host {

namespace {

const char* const detailColumns[] = {
    "Line_Number",  "Section",          "Location",      "Sales_Category", "Price_Class",
    "Item_Number",  "Description",      "Size",          "Pack",           "Price",
    "Retail",       "Quantity_Ordered", "Delivery_Code", "Quantity_Shipped", "Exception_Code",
};

void appendField(QByteArray& line, const QString& text) {
    line += encode1252(text);
    line += '~';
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
    const QTime time = QTime::fromString(timeOfDay.toString(), QStringLiteral("HH:mm:ss"));
    return time.isValid() ? time.toString(QStringLiteral("HHmmss")) : QString();
}

bool buildReturnFile(store::Database& db, qint32 orderNumber, const QByteArray& headerLine,
                     QByteArray& bytes, Failure* failure) {
    bytes = headerLine + "\r\n";
    auto lines = db.query(QStringLiteral("SELECT * FROM Order_Detail WHERE Order_Number=? "
                                         "ORDER BY Line_Number"),
                          {orderNumber}, failure);
    if (!lines)
        return false;
    const QString order = QString::number(orderNumber);
    int lineCount = 0;
    Decimal shipped;
    while (lines->next()) {
        QByteArray line;
        appendField(line, order);
        for (const char* column : detailColumns)
            appendField(line, returnFieldText(lines->value(QString::fromLatin1(column))));
        appendField(line, lines->value(QStringLiteral("Confirmed")).toInt() == 1
                              ? QStringLiteral("1")
                              : QStringLiteral("0"));
        bytes += line + "\r\n";
        ++lineCount;
        shipped += Decimal::fromVariant(lines->value(QStringLiteral("Quantity_Shipped")));
    }
    if (lines->lastError().isValid()) {
        if (failure)
            *failure = store::Database::failureOf(lines->lastError());
        return false;
    }
    auto header = db.select(QStringLiteral("SELECT * FROM Order_Header WHERE Order_Number=? "
                                           "LIMIT 1"),
                            {orderNumber}, failure);
    if (!header)
        return false;
    if (header->empty()) {
        if (failure)
            *failure = {3021, QStringLiteral("No current record.")};
        return false;
    }
    const QSqlRecord& row = header->front();
    QByteArray totals;
    appendField(totals, QStringLiteral("TTL") + order);
    appendField(totals, returnFieldText(row.value(QStringLiteral("User_Number01"))));
    appendField(totals, returnFieldText(row.value(QStringLiteral("Bundles01"))));
    appendField(totals, QString::number(lineCount));
    appendField(totals, shipped.toString());
    appendField(totals, hhmmss(row.value(QStringLiteral("Start_Time01"))));
    appendField(totals, hhmmss(row.value(QStringLiteral("End_Time01"))));
    appendField(totals, row.value(QStringLiteral("PickArea")).toString());
    bytes += totals + "\r\n";
    bytes += "LOC" + encode1252(row.value(QStringLiteral("Order_Location")).toString()) + "\r\n";
    return true;
}

bool readFirstLine(const QString& path, QByteArray& line, Failure* failure) {
    QFile file;
    int error = 0;
    if (!openForReading(file, path, &error)) {
        if (failure)
            *failure = systemFailure(error, path);
        return false;
    }
    line.clear();
    char c;
    while (file.getChar(&c) && c != '\r' && c != '\n')
        line += c;
    return true;
}

} // namespace tarvo::host
