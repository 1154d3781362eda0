#include "host/order_file.h"

#include "core/numbers.h"
#include "core/text.h"
#include "host/queue_name.h"
#include "host/text_lines.h"
#include "store/database.h"
#include "store/order_tables.h"
#include "store/session.h"
#include "store/statement.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>

#include <cmath>
#include <span>

namespace tarvo::host {

namespace {

// One rule for every line kind: fields up to `highest` are kept, the rest of
// the line is not looked at. `count` receives the number of fields stored.
template <std::size_t Slots>
std::array<QString, Slots> split(QStringView line, int highest, int* count = nullptr) {
    std::array<QString, Slots> fields;
    fields.fill(QStringLiteral("")); // the empty text, not Null
    int field = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size() && field <= highest; ++i) {
        if (line[i] != u'~')
            continue;
        fields[field++] = line.sliced(start, i - start).toString();
        start = i + 1;
    }
    if (count)
        *count = field;
    return fields;
}

} // namespace

CustomerFields parseCustomer(QStringView line) {
    return split<20>(line, 13);
}

DetailFields parseDetail(QStringView line, int* count) {
    int fields = 0;
    DetailFields detail = split<21>(line, 17, &fields);
    if (fields == 17)
        detail[17] = QStringLiteral("1");
    if (count)
        *count = fields;
    return detail;
}

UpcFields parseUPC(QStringView line) {
    return split<5>(line, 4);
}

TotalsFields parseTTL(QStringView line) {
    return split<8>(line, 7);
}

bool isTotalsLine(QStringView line) {
    return line.startsWith(u"TTL");
}

namespace {

int yearOf(const QString& digits) {
    int year = digits.toInt();
    if (digits.size() == 2)
        year += year < 30 ? 2000 : 1900;
    return year;
}

// An English month name or its first three letters; 0 for none.
int monthNamed(const QString& name) {
    static const char* const months[] = {"january",   "february", "march",    "april",
                                         "may",       "june",     "july",     "august",
                                         "september", "october",  "november", "december"};
    const QString lower = name.toLower();
    for (int m = 0; m < 12; ++m) {
        const QLatin1String full(months[m]);
        if (lower == full || (lower.size() == 3 && full.startsWith(lower)))
            return m + 1;
    }
    return 0;
}

} // namespace

std::optional<QDate> orderDateFromText(const QString& text) {
    // \z, as "$" would also take a line feed after the date. A time of day
    // after the date is allowed and not kept.
    static const QString time =
        QStringLiteral(R"((?:[ T]+\d{1,2}:\d{2}(?::\d{2})?(?: ?[AaPp][Mm])?)?\z)");
    static const QRegularExpression us(
        QStringLiteral(R"(^(\d{1,2})([/-])(\d{1,2})\2(\d{4}|\d{2}))") + time);
    static const QRegularExpression yearFirst(
        QStringLiteral(R"(^(\d{4})([/-])(\d{1,2})\2(\d{1,2}))") + time);
    static const QRegularExpression named(
        QStringLiteral(R"(^([A-Za-z]{3,9})\.? (\d{1,2}),? (\d{4}))") + time);
    const QString t = trimBlanks(text);
    QDate date;
    if (const auto m = us.match(t); m.hasMatch())
        date = QDate(yearOf(m.captured(4)), m.captured(1).toInt(), m.captured(3).toInt());
    else if (const auto y = yearFirst.match(t); y.hasMatch())
        date = QDate(y.captured(1).toInt(), y.captured(3).toInt(), y.captured(4).toInt());
    else if (const auto n = named.match(t); n.hasMatch() && monthNamed(n.captured(1)))
        date = QDate(n.captured(3).toInt(), monthNamed(n.captured(1)), n.captured(2).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

namespace {

const QString orderFileLabel = QStringLiteral("order file");
const QString indexFileLabel = QStringLiteral("index file");

// What an empty field gives in a number column. The keys of a line and its
// ordered quantity must be there; the host may leave the shipped quantity,
// the exception code, the prices and the kind of code empty, and those stay
// Null so that nothing is made up for them. An empty case count is one unit.
enum class Empty { Fails, Null, One };

// The failure text names where the bad value stands.
QString place(const QString& file, qint64 line) {
    return QStringLiteral(" (%1 line %2)").arg(file).arg(line);
}

QString shown(const QString& text) {
    return text.size() > 40 ? text.left(40) + QStringLiteral("...") : text;
}

class OrderImport {
public:
    OrderImport(store::Session& session, const OrderPart& part, const QString& orderFile,
                const QString& indexFile)
        : session_(session), part_(part), orderFile_(orderFile), indexFile_(indexFile) {}

    bool run();

    Failure failure;
    qint32 orderNumber = 0;
    QDate orderDate;

private:
    QString orderFileName() const;
    bool readCustomer(HostLineReader& reader);
    bool importLines(HostLineReader& reader);
    bool insertLine(store::Statement& insert, const DetailFields& f);
    bool insertRow(store::Statement& insert, std::span<const std::optional<QVariant>> values);
    bool insertHeader();
    bool importCodes();
    std::optional<store::Statement> prepared(Result<store::Statement> statement);
    bool stored(const Result<void>& written);
    bool execute(store::Statement& statement);
    bool readFailed(const HostLineReader& reader);
    bool open(HostLineReader& reader, const QString& path);

    std::optional<QVariant> whole(const QString& text, int bits, const char* column, Empty empty);
    std::optional<QVariant> real(const QString& text, const char* column, Empty empty);
    bool mismatch(const Failure& base, const char* column, const QString& text);

    store::Session& session_;
    OrderPart part_;
    QString orderFile_;
    QString indexFile_;
    store::Database* db_ = nullptr;
    CustomerFields customer_;
    QString file_ = orderFileLabel;
    qint64 lineNumber_ = 0;
    bool mismatched_ = false;
};

// The order file as the queue named it: the messages speak of the file the
// picker claimed, not of its local copy.
QString OrderImport::orderFileName() const {
    return QueueName::queueNameOf(QFileInfo(orderFile_).fileName(), QStringLiteral(".ORD"));
}

// Fields are converted a line at a time; the first bad one is reported.
bool OrderImport::mismatch(const Failure& base, const char* column, const QString& text) {
    if (mismatched_)
        return false;
    mismatched_ = true;
    failure = {base.number, QStringLiteral("%1 in %2 \"%3\"")
                                    .arg(base.description, QLatin1String(column), shown(text)) +
                                place(file_, lineNumber_)};
    return false;
}

std::optional<QVariant> OrderImport::whole(const QString& text, int bits, const char* column,
                                           Empty empty) {
    if (text.isEmpty() && empty == Empty::Null)
        return QVariant(QMetaType(QMetaType::LongLong));
    if (text.isEmpty() && empty == Empty::One)
        return QVariant(qint64(1));
    const auto value = toWholeNumber(text, bits);
    if (value)
        return QVariant(*value);
    mismatch(value.failure(), column, text);
    return std::nullopt;
}

std::optional<QVariant> OrderImport::real(const QString& text, const char* column, Empty empty) {
    if (text.isEmpty() && empty == Empty::Null)
        return QVariant(QMetaType(QMetaType::Double));
    if (const auto value = toRealNumber(text))
        return QVariant(*value);
    mismatch(isNumeric(text) ? Failure{6, QStringLiteral("Overflow")}
                             : Failure{13, QStringLiteral("Type mismatch")},
             column, text);
    return std::nullopt;
}

std::optional<store::Statement> OrderImport::prepared(Result<store::Statement> statement) {
    if (statement)
        return std::move(*statement);
    failure = statement.failure();
    failure.description += place(file_, lineNumber_);
    return std::nullopt;
}

// A step of the store: false, with its failure kept, when it failed.
bool OrderImport::stored(const Result<void>& written) {
    if (!written)
        failure = written.failure();
    return written.ok();
}

bool OrderImport::execute(store::Statement& statement) {
    if (stored(statement.run()))
        return true;
    failure.description += place(file_, lineNumber_);
    return false;
}

bool OrderImport::readFailed(const HostLineReader& reader) {
    if (!reader.error())
        return false;
    failure = *reader.error();
    return true;
}

bool OrderImport::open(HostLineReader& reader, const QString& path) {
    const auto opened = reader.open(path);
    if (!opened)
        failure = opened.failure();
    return opened.ok();
}

bool OrderImport::readCustomer(HostLineReader& reader) {
    const auto line = reader.next();
    lineNumber_ = 1;
    if (!line) {
        failure = reader.error().value_or(
            Failure{62, QStringLiteral("The order file %1 is empty.").arg(orderFileName())});
        return false;
    }
    customer_ = parseCustomer(*line);
    const auto number = toWholeNumber(customer_[0], 32);
    if (!number)
        return mismatch(number.failure(), "Order_Number", customer_[0]);
    orderNumber = qint32(*number);
    const auto date = orderDateFromText(customer_[9]);
    if (!date)
        return mismatch({13, QStringLiteral("Type mismatch")}, "Order_Date", customer_[9]);
    orderDate = *date;
    return true;
}

bool OrderImport::importLines(HostLineReader& reader) {
    std::optional<store::Statement> insert;
    int orderLines = 0;
    while (const auto line = reader.next()) {
        ++lineNumber_;
        // A blank line holds no field: there is nothing to import from it.
        if (line->isEmpty())
            continue;
        if (isTotalsLine(*line))
            continue; // nothing of a totals line is kept
        // Prepared once, at the first order line, and bound for every line.
        if (!insert && !(insert = prepared(store::prepareOrderLineInsert(*db_))))
            return false;
        int fields = 0;
        const DetailFields detail = parseDetail(*line, &fields);
        if (fields < 17) {
            failure = {13, QStringLiteral("Type mismatch: the order line ends after %1 fields, "
                                          "17 are needed")
                                   .arg(fields) +
                               place(file_, lineNumber_)};
            return false;
        }
        if (!insertLine(*insert, detail))
            return false;
        ++orderLines;
    }
    if (readFailed(reader))
        return false;
    // An order of no lines would be finished as soon as it is shown.
    if (orderLines == 0) {
        failure = {62,
                   QStringLiteral("The order file %1 holds no order lines.").arg(orderFileName())};
        return false;
    }
    return true;
}

// The columns in table order. Any text but "0" confirms the line.
bool OrderImport::insertLine(store::Statement& insert, const DetailFields& f) {
    const std::optional<QVariant> values[] = {
        orderNumber,
        whole(f[1], 32, "Line_Number", Empty::Fails),
        f[2],
        f[3],
        whole(f[4], 32, "Sales_Category", Empty::Fails),
        f[5],
        whole(f[6], 32, "Item_Number", Empty::Fails),
        f[7],
        f[8],
        f[9],
        real(f[10], "Price", Empty::Null),
        real(f[11], "Retail", Empty::Null),
        real(f[12], "Quantity_Ordered", Empty::Fails),
        f[13],
        real(f[14], "Quantity_Shipped", Empty::Null),
        whole(f[15], 32, "Exception_Code", Empty::Null),
        f[16] == u"0" ? 0 : 1,
        whole(f[17], 32, "CaseCount", Empty::One),
    };
    return insertRow(insert, values);
}

// Binds the values of one row and inserts it; false when a value did not
// convert or the table refuses the row.
bool OrderImport::insertRow(store::Statement& insert,
                            std::span<const std::optional<QVariant>> values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!values[i])
            return false;
        insert.bind(int(i), *values[i]);
    }
    return execute(insert);
}

bool OrderImport::insertHeader() {
    auto field = [this](int i) { return trimBlanks(customer_[i]).left(50); };
    const store::OrderHeaderRow header{
        orderNumber,      orderDate,      customer_[1],
        customer_[2],     customer_[3],   customer_[4],
        customer_[5],     customer_[6],   customer_[7],
        customer_[8],     field(10),      field(11),
        field(12),        field(13),      part_.partNumber,
        part_.partCount,  part_.pickArea, QTime::currentTime().toString(QStringLiteral("HH:mm:ss")),
        part_.userNumber,
    };
    if (stored(store::insertOrderHeader(*db_, header)))
        return true;
    failure.description += place(orderFileLabel, 1);
    return false;
}

bool OrderImport::importCodes() {
    HostLineReader reader;
    file_ = indexFileLabel;
    lineNumber_ = 0;
    if (!open(reader, indexFile_))
        return false;
    auto insert = prepared(store::prepareCodeInsert(*db_));
    if (!insert)
        return false;
    while (const auto line = reader.next()) {
        ++lineNumber_;
        if (line->isEmpty())
            continue;
        const UpcFields f = parseUPC(*line);
        // Codes run to 18 digits; 63 bits hold them all.
        const std::optional<QVariant> values[] = {
            whole(f[0], 63, "UPC_Number", Empty::Fails),
            whole(f[1], 32, "Item_Number", Empty::Fails),
            whole(f[2], 32, "Type", Empty::Null),
            whole(f[3], 32, "Order_Number", Empty::Fails),
        };
        if (!insertRow(*insert, values))
            return false;
    }
    return !readFailed(reader);
}

// The steps in the order the rows are written: customer line, order lines,
// header, codes. Any failure leaves the transaction to be rolled back.
bool OrderImport::run() {
    HostLineReader reader;
    if (!open(reader, orderFile_) || !readCustomer(reader))
        return false;
    const Result<store::Database*> db = session_.database();
    if (!db) {
        failure = db.failure();
        return false;
    }
    db_ = *db;
    const auto cacheSize = store::prepareForImport(*db_);
    if (!cacheSize) {
        failure = cacheSize.failure();
        return false;
    }
    bool imported = stored(db_->transaction());
    if (imported &&
        !(importLines(reader) && insertHeader() && importCodes() && stored(db_->commit()))) {
        db_->rollback();
        imported = false;
    }
    // The connection is the station's: it keeps its own page cache.
    store::endImport(*db_, *cacheSize);
    return imported;
}

} // namespace

Result<ImportedOrder> importOrder(store::Session& session, const OrderPart& part,
                                  const QString& localOrderFile, const QString& localIndexFile) {
    OrderImport import(session, part, localOrderFile, localIndexFile);
    if (!import.run())
        return import.failure;
    return ImportedOrder{import.orderNumber, import.orderDate};
}

} // namespace tarvo::host
