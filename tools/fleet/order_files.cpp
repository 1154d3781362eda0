/*
 * Reads an order file with its index file into an OrderPart, tells whether a queued order would be
 * refused, and checks a return file against such a part. readOrderPart fills the part;
 * compareReturnFile takes it together with the expected line states, keyed by line number. Both
 * convert number fields through wholeField and realField, so a value is judged alike when read and
 * when returned. Nothing is kept between calls: what the comparison needs, down to the raw header
 * bytes, travels in the part.
 */
#include "fleet/order_files.h"

#include "core/numbers.h"
#include "host/codepage.h"
#include "host/file_pattern.h"
#include "host/order_file.h"
#include "host/queue.h"
#include "host/reference_files.h"

#include <QFile>
#include <QMap>

#include <algorithm>

namespace tarvo::fleet {

// Shipped, confirmed, exception code, in the order in which compareReturnFile prints returned
// fields 14, 16 and 15, so both halves of its message line up.
QString LineState::text() const {
    return shipped.toString() + u'/' + (confirmed ? u'1' : u'0') + u'/' +
           QString::number(exceptionCode);
}

std::optional<LineState> LineState::fromText(const QString& shipped, const QString& confirmed,
                                             const QString& code) {
    const auto quantity = Decimal::parse(shipped.isEmpty() ? QStringLiteral("0") : shipped);
    if (!quantity)
        return std::nullopt;
    // An empty code starts as ok and stands for 0; for other text toInt overwrites the flag, so
    // "x" ends in nullopt.
    bool ok = code.isEmpty();
    const int exception = ok ? 0 : code.toInt(&ok);
    if (!ok)
        return std::nullopt;
    // Anything but "0" counts as confirmed, even an empty text. parseLine applies the same test to
    // field 16, so sent and returned states compare alike.
    return LineState{*quantity, confirmed != u"0", exception};
}

// The pointer leads into `lines`, so it holds only while the part lives and its list is unchanged.
// An unknown number gives null; with duplicates the first in file order wins.
const OrderLine* OrderPart::line(qint64 lineNumber) const {
    for (const OrderLine& l : lines)
        if (l.lineNumber == lineNumber)
            return &l;
    return nullptr;
}

const OrderLine* OrderPart::firstLineOf(qint64 itemNumber) const {
    for (const OrderLine& l : lines)
        if (l.itemNumber == itemNumber)
            return &l;
    return nullptr;
}

QList<ScanCode> OrderPart::codesOf(qint64 itemNumber) const {
    QList<ScanCode> found;
    for (const ScanCode& c : codes)
        if (c.itemNumber == itemNumber)
            found << c;
    return found;
}

QStringList splitFields(const QString& line) {
    QStringList fields = line.split(u'~');
    // "a~b~" splits into "a", "b" and an empty rest, which goes. A line without "~" leaves an
    // empty list, which callers catch by the field count.
    fields.removeLast(); // the text after the last "~"
    return fields;
}

namespace {

// On success `raw` is replaced by a single entry, the undecoded first line, while `lines` holds
// the decoded text of the whole file. `error` is written without a null test.
bool readLines(const QString& path, QList<QByteArray>& raw, QStringList& lines, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = "cannot read " + path;
        return false;
    }
    const QByteArray bytes = file.readAll();
    lines = host::hostLines(bytes);
    // The raw first line, for the byte-exact header comparison: up to the
    // first CR or LF, as the station copies it into the return file.
    const qsizetype end =
        std::find_if(bytes.begin(), bytes.end(), [](char c) { return c == '\r' || c == '\n'; }) -
        bytes.begin();
    raw = {bytes.left(end)};
    return true;
}

// The station's conversions of a number field: an empty field is allowed
// only where the station allows it (`empty` the value then).
std::optional<qint64> wholeField(const QString& text, int bits,
                                 std::optional<qint64> empty = std::nullopt) {
    // With no `empty` argument an empty field fails like an unreadable one; callers that pass 0 or
    // 1 get that value instead.
    if (text.isEmpty())
        return empty;
    const auto value = toWholeNumber(text, bits);
    return value ? std::optional(*value) : std::nullopt;
}

std::optional<Decimal> realField(const QString& text, std::optional<Decimal> empty = std::nullopt) {
    if (text.isEmpty())
        return empty;
    const auto value = toRealNumber(text);
    if (!value)
        return std::nullopt;
    return Decimal::fromVariant(*value); // as the store gives the double back
}

std::optional<OrderLine> parseLine(const QString& text, QString* error) {
    OrderLine line;
    int count = 0;
    const host::DetailFields detail = host::parseDetail(text, &count);
    if (count < 17) {
        *error = "short order line: " + text;
        return std::nullopt;
    }
    // The texts are kept as sent, beside the converted values, because compareReturnFile later
    // holds the returned fields against them.
    line.fields = QStringList(detail.begin(), detail.begin() + 18);
    const QStringList& f = line.fields;
    const auto number = wholeField(f[1], 32);
    const auto category = wholeField(f[4], 32);
    const auto item = wholeField(f[6], 32);
    // Only whether the prices convert matters here: the test asks if a value is present, so a
    // price of 0 passes. The values are dropped, and the prices live on as text in `fields`.
    const bool prices = realField(f[10], Decimal()) && realField(f[11], Decimal());
    // The ordered quantity has no value for an empty field, so leaving it out refuses the line. An
    // empty shipped quantity or exception code becomes 0, an empty case count 1.
    const auto ordered = realField(f[12]);
    const auto shipped = realField(f[14], Decimal());
    const auto exception = wholeField(f[15], 32, 0);
    const auto caseCount = wholeField(f[17], 32, 1);
    if (!number || !category || !item || !prices || !ordered || !shipped || !exception ||
        !caseCount) {
        *error = "a value the station does not import: " + text;
        return std::nullopt;
    }
    line.lineNumber = *number;
    line.itemNumber = *item;
    line.ordered = *ordered;
    line.caseCount = Decimal(int(*caseCount));
    // Blanks around the letter are ignored but its case is not: " U " marks a unit line, "u" does
    // not.
    line.unitLine = f[13].trimmed() == u"U";
    line.initial = {*shipped, f[16] != u"0", int(*exception)};
    return line;
}

} // namespace

QString indexPartner(const QString& folder, const QString& orderFile) {
    // The last four characters are cut whatever they are, so the name must end in a four-character
    // extension. `folder` is joined without a separator and has to bring its own.
    const QString wanted = orderFile.chopped(4) + QStringLiteral(".IDX");
    if (QFile::exists(folder + wanted))
        return wanted;
    const auto names = host::listFiles(folder, host::patternText(wanted));
    // If the listing fails or finds nothing, the expected name is returned although no such file
    // was found; readOrderPart then reports that it cannot read it.
    return names && !names->isEmpty() ? names->first() : wanted;
}

// Read as the station's import reads them: lines end at CR LF, a lone CR or
// a lone LF, blank lines are skipped, the fields a line
// kind keeps are taken and the rest of the line is not looked at, and numbers
// are converted by the station's rules ("1e2" is 100, blanks around a number
// are allowed, a whole-number column rounds half to even). What the import
// would stop at is an error here, and so is an order file without a single
// order line, which the import refuses.
bool readOrderPart(const QString& orderPath, const QString& indexPath, const QString& queueName,
                   OrderPart& part, QString* error) {
    // Lines and codes are appended to `part`, so it should come in empty. After a false return it
    // may be partly filled and is not to be used.
    QList<QByteArray> raw;
    QStringList lines;
    if (!readLines(orderPath, raw, lines, error))
        return false;
    if (lines.isEmpty()) {
        *error = "empty order file " + orderPath;
        return false;
    }
    part.name = queueName;
    part.base = queueName.chopped(4);
    // Has to be taken before the index file is read, since that call to readLines overwrites
    // `raw`.
    part.customerLine = raw.first();
    const host::CustomerFields customer = host::parseCustomer(lines.first());
    const auto orderNumber = wholeField(customer[0], 32);
    // The date in field 9 only has to be readable; it is not stored in the part.
    if (!orderNumber || !host::orderDateFromText(customer[9])) {
        *error = "a customer line the station does not import: " + lines.first();
        return false;
    }
    part.orderNumber = qint32(*orderNumber);
    part.pickArea = host::QueueName::pickAreaOf(queueName);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Totals lines are skipped wherever they stand. The check for an empty list comes after
        // the loop, so a file of nothing but blank and totals lines is refused too.
        if (lines[i].isEmpty() || host::isTotalsLine(lines[i]))
            continue;
        auto line = parseLine(lines[i], error);
        if (!line)
            return false;
        part.lines << *line;
    }
    if (part.lines.isEmpty()) {
        *error = "no order lines in " + orderPath;
        return false;
    }
    QStringList indexLines;
    if (!readLines(indexPath, raw, indexLines, error))
        return false;
    for (const QString& text : indexLines) {
        if (text.isEmpty())
            continue;
        const host::UpcFields f = host::parseUPC(text);
        const auto code = wholeField(f[0], 63);
        const auto item = wholeField(f[1], 32);
        const auto type = wholeField(f[2], 32, 0);
        // Field 3 must convert although its value is not kept. The code must convert as well but
        // is stored as text, so leading zeros survive. An index file without entries is accepted
        // and leaves `codes` empty.
        if (!code || !item || !type || !wholeField(f[3], 32)) {
            *error = "an index line the station does not import: " + text;
            return false;
        }
        part.codes << ScanCode{f[0], *item, int(*type)};
    }
    return true;
}

// The tests run in this order and the first that fails gives the reason.
QString claimRefusal(const QString& name, const QByteArray& customerLine) {
    if (!host::QueueName::parse(name))
        return QStringLiteral("not an order file name");
    if (name.contains(u';'))
        return QStringLiteral("a \";\" in the name");
    const QString digits = host::QueueName::orderDigitsOf(name);
    if (std::any_of(digits.begin(), digits.end(), [](QChar c) { return c < u'0' || c > u'9'; }))
        return QStringLiteral("no order number in the name");
    // Comparing as numbers lets "004711" in the name match 4711 in the customer line.
    const qint64 number = digits.toLongLong();
    const auto inFile = toWholeNumber(host::parseCustomer(host::decode1252(customerLine))[0], 32);
    // A number field that does not convert gives no refusal here; readOrderPart turns such a
    // customer line down.
    if (inFile && *inFile != number)
        return QStringLiteral("order number %1 in a file named for %2").arg(*inFile).arg(number);
    return {};
}

namespace {

// Numeric fields are compared by the value the station stored: the return
// file writes 58.4 where the order file had 58.40 or 5.84e1, and 4 for a line
// number of 3.5.
bool sameField(int index, const QString& got, const QString& sent) {
    // These indexes must stay in step with the fields parseLine converts. Fields 14 to 16 are
    // missing because compareReturnFile checks them as a LineState.
    static const QList<int> whole = {1, 4, 6};
    static const QList<int> real = {10, 11, 12};
    if (whole.contains(index)) {
        const auto a = wholeField(got, 32);
        const auto b = wholeField(sent, 32);
        return a && b ? *a == *b : got == sent;
    }
    if (real.contains(index)) {
        const auto a = realField(got, Decimal());
        const auto b = realField(sent, Decimal());
        // An empty field converts to zero, so without the isEmpty test an empty price would pass
        // for a returned "0". When just one side is empty, the texts are compared and differ.
        return a && b && got.isEmpty() == sent.isEmpty() ? *a == *b : got == sent;
    }
    return got == sent;
}

} // namespace

QStringList compareReturnFile(const QByteArray& bytes, const OrderPart& part,
                              const QMap<qint64, LineState>& expected, qint32 userNumber,
                              const QString& bundles, const QString& location) {
    QStringList problems;
    if (!bytes.endsWith("\r\n"))
        problems << "the file does not end with a line end";
    const QStringList lines = host::hostLines(bytes);
    // Expected are the customer line, one line per order line, the totals line and the location
    // line: 4 order lines make 7. The indexing below relies on this count, hence the early return.
    // Including the line end in the header test keeps a longer header from matching by its
    // beginning.
    if (lines.size() != part.lines.size() + 3 || !bytes.startsWith(part.customerLine + "\r\n")) {
        problems << QStringLiteral("%1 lines for %2 order lines, or another header")
                        .arg(lines.size())
                        .arg(part.lines.size());
        return problems;
    }
    // Detail lines come in ascending line number.
    QList<const OrderLine*> sorted;
    for (const OrderLine& l : part.lines)
        sorted << &l;
    // Pointers are sorted so that the part keeps its file order; the stable sort leaves lines with
    // equal numbers in the order they were sent.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](auto* a, auto* b) { return a->lineNumber < b->lineNumber; });
    // Adds up what the file itself returns, not what was expected, so a wrong quantity is reported
    // at its line and the totals are still tested for agreeing with the file's own lines. A line
    // skipped for its field count is missing from the sum and can cause a totals problem as well.
    Decimal sum;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const OrderLine& line = *sorted[i];
        const QStringList got = splitFields(lines[i + 1]);
        if (got.size() != 17) {
            problems << QStringLiteral("line %1: %2 fields").arg(line.lineNumber).arg(got.size());
            continue;
        }
        // Field 0 is the customer line's order number, whatever the line says.
        if (wholeField(got[0], 32) != part.orderNumber)
            problems << QStringLiteral("line %1 field 0: %2, order %3")
                            .arg(line.lineNumber)
                            .arg(got[0])
                            .arg(part.orderNumber);
        for (int f = 1; f < 14; ++f)
            if (!sameField(f, got[f], line.fields[f]))
                problems << QStringLiteral("line %1 field %2: %3, sent %4")
                                .arg(line.lineNumber)
                                .arg(f)
                                .arg(got[f], line.fields[f]);
        // `expected` needs to hold only the lines that were worked on; for the others the state
        // the host sent must come back unchanged.
        const LineState want = expected.value(line.lineNumber, line.initial);
        const auto state = LineState::fromText(got[14], got[16], got[15]);
        if (!state || *state != want)
            problems << QStringLiteral("line %1: returned %2/%3/%4, picked %5")
                            .arg(line.lineNumber)
                            .arg(got[14], got[16], got[15], want.text());
        if (state)
            sum += state->shipped;
    }
    const QStringList totals = splitFields(lines[lines.size() - 2]);
    // For order 4711, user 7, bundles "1" and 4 lines this starts with TTL4711~7~1~4~ and ends
    // with the sum.
    const QString wantTotals =
        QStringList{QStringLiteral("TTL%1").arg(part.orderNumber), QString::number(userNumber),
                    bundles, QString::number(part.lines.size()), sum.toString()}
            .join(u'~');
    // The size test comes first so that field 7 exists when it is read. Fields 5 and 6 are not
    // compared.
    if (totals.size() != 8 || totals.mid(0, 5).join(u'~') != wantTotals ||
        totals[7] != part.pickArea)
        problems << "totals line " + lines[lines.size() - 2] + ", expected " + wantTotals;
    if (lines.last() != QStringLiteral("LOC") + location)
        problems << "location line " + lines.last() + ", expected LOC" + location;
    return problems;
}

} // namespace tarvo::fleet
