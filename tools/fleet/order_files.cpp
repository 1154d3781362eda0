#include "fleet/order_files.h"

#include "host/codepage.h"
#include "host/queue.h"
#include "host/reference_files.h"

#include <QFile>
#include <QMap>

namespace tarvo::fleet {

QString LineState::text() const {
    return shipped.toString() + u'/' + (confirmed ? u'1' : u'0') + u'/' +
           QString::number(exceptionCode);
}

std::optional<LineState> LineState::fromText(const QString& shipped, const QString& confirmed,
                                             const QString& code) {
    const auto quantity = Decimal::parse(shipped.isEmpty() ? QStringLiteral("0") : shipped);
    if (!quantity)
        return std::nullopt;
    bool ok = code.isEmpty();
    const int exception = ok ? 0 : code.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return LineState{*quantity, confirmed != u"0", exception};
}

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
    fields.removeLast(); // the text after the last "~"
    return fields;
}

namespace {

bool readLines(const QString& path, QList<QByteArray>& raw, QStringList& lines, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = "cannot read " + path;
        return false;
    }
    const QByteArray bytes = file.readAll();
    lines = host::hostLines(bytes);
    // The raw first line, for the byte-exact header comparison.
    qsizetype end = bytes.indexOf('\r');
    raw = {end < 0 ? bytes : bytes.left(end)};
    return true;
}

std::optional<OrderLine> parseLine(const QString& text, QString* error) {
    OrderLine line;
    line.fields = splitFields(text);
    if (line.fields.size() < 17) {
        *error = "short order line: " + text;
        return std::nullopt;
    }
    const QStringList& f = line.fields;
    bool okLine = false, okItem = false;
    line.lineNumber = f[1].toLongLong(&okLine);
    line.itemNumber = f[6].toLongLong(&okItem);
    const auto ordered = Decimal::parse(f[12]);
    const auto caseCount = Decimal::parse(f.size() > 17 ? f[17] : QStringLiteral("1"));
    const auto initial = LineState::fromText(f[14], f[16], f[15]);
    if (!okLine || !okItem || !ordered || !caseCount || !initial) {
        *error = "order line the fleet cannot follow: " + text;
        return std::nullopt;
    }
    line.ordered = *ordered;
    line.caseCount = *caseCount;
    line.unitLine = f[13].trimmed() == u"U";
    line.initial = *initial;
    return line;
}

} // namespace

bool readOrderPart(const QString& orderPath, const QString& indexPath, const QString& queueName,
                   OrderPart& part, QString* error) {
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
    part.customerLine = raw.first();
    part.orderNumber = splitFields(lines.first()).value(0).toInt();
    const qsizetype lastDot = part.base.lastIndexOf(u'.');
    part.pickArea = part.base.mid(lastDot + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].startsWith(u"TTL"))
            continue;
        auto line = parseLine(lines[i], error);
        if (!line)
            return false;
        part.lines << *line;
    }
    QStringList indexLines;
    if (!readLines(indexPath, raw, indexLines, error))
        return false;
    for (const QString& text : indexLines) {
        const QStringList f = splitFields(text);
        if (f.size() >= 3)
            part.codes << ScanCode{f[0], f[1].toLongLong(), f[2].toInt()};
    }
    return true;
}

QString claimRefusal(const QString& name, const QByteArray& customerLine) {
    if (!host::parseOrderFileName(name))
        return QStringLiteral("not an order file name");
    if (name.contains(u';'))
        return QStringLiteral("a \";\" in the name");
    const QString digits = name.mid(22, 6);
    if (std::any_of(digits.begin(), digits.end(), [](QChar c) { return c < u'0' || c > u'9'; }))
        return QStringLiteral("no order number in the name");
    const qint64 number = digits.toLongLong();
    bool numeric = false;
    const qint64 inFile =
        splitFields(host::decode1252(customerLine)).value(0).trimmed().toLongLong(&numeric);
    if (numeric && inFile != number)
        return QStringLiteral("order number %1 in a file named for %2").arg(inFile).arg(number);
    return {};
}

QString queueNameOf(const QString& claimedName) {
    const qsizetype user = claimedName.lastIndexOf(QStringLiteral("_USER"));
    return (user < 0 ? claimedName.chopped(4) : claimedName.left(user)) + QStringLiteral(".ORD");
}

namespace {

// Numeric fields are compared by value: the return file writes 58.4 where
// the order file had 58.40.
bool sameField(int index, const QString& got, const QString& sent) {
    static const QList<int> numeric = {0, 1, 4, 6, 10, 11, 12};
    if (!numeric.contains(index))
        return got == sent;
    const auto a = Decimal::parse(got.isEmpty() ? QStringLiteral("0") : got);
    const auto b = Decimal::parse(sent.isEmpty() ? QStringLiteral("0") : sent);
    return a && b ? *a == *b : got == sent;
}

} // namespace

QStringList compareReturnFile(const QByteArray& bytes, const OrderPart& part,
                              const QMap<qint64, LineState>& expected, qint32 userNumber,
                              const QString& bundles, const QString& location) {
    QStringList problems;
    if (!bytes.endsWith("\r\n"))
        problems << "the file does not end with a line end";
    const QStringList lines = host::hostLines(bytes);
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
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](auto* a, auto* b) { return a->lineNumber < b->lineNumber; });
    Decimal sum;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const OrderLine& line = *sorted[i];
        const QStringList got = splitFields(lines[i + 1]);
        if (got.size() != 17) {
            problems << QStringLiteral("line %1: %2 fields").arg(line.lineNumber).arg(got.size());
            continue;
        }
        for (int f = 0; f < 14; ++f)
            if (!sameField(f, got[f], line.fields[f]))
                problems << QStringLiteral("line %1 field %2: %3, sent %4")
                                .arg(line.lineNumber)
                                .arg(f)
                                .arg(got[f], line.fields[f]);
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
    const QString wantTotals =
        QStringList{QStringLiteral("TTL%1").arg(part.orderNumber), QString::number(userNumber),
                    bundles, QString::number(part.lines.size()), sum.toString()}
            .join(u'~');
    if (totals.size() != 8 || totals.mid(0, 5).join(u'~') != wantTotals ||
        totals[7] != part.pickArea)
        problems << "totals line " + lines[lines.size() - 2] + ", expected " + wantTotals;
    if (lines.last() != QStringLiteral("LOC") + location)
        problems << "location line " + lines.last() + ", expected LOC" + location;
    return problems;
}

} // namespace tarvo::fleet
