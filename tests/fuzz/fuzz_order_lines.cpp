// The "~" field splitters of the host's lines: customer, order, index and
// totals lines, and the reference files' lines. The input is one line.

#include "fuzz_check.h"
#include "host/codepage.h"
#include "host/order_file.h"
#include "host/reference_files.h"

using namespace tarvo;
using fuzz::check;

namespace {

// The fields a line holds, by the rule every splitter shares: each field ends
// at a "~", and no more than `kept` are taken.
qsizetype fieldsIn(QStringView line, qsizetype kept) {
    return std::min(line.count(u'~'), kept);
}

// The first `count` fields, each followed by its "~", are the start of the
// line; no field holds a "~" and none is Null (Null would reach the store as
// a missing value); the slots past them are empty, but for `filled`.
template <std::size_t Slots>
void checkSplit(QStringView line, const std::array<QString, Slots>& fields, qsizetype count,
                qsizetype filled = -1) {
    QString rebuilt;
    for (std::size_t i = 0; i < Slots; ++i) {
        check(!fields[i].isNull(), "a field is text, never Null");
        check(!fields[i].contains(u'~'), "no field holds a tilde");
        if (qsizetype(i) < count)
            rebuilt += fields[i] + u'~';
        else if (qsizetype(i) != filled)
            check(fields[i].isEmpty(), "slots past the fields stay empty");
    }
    check(line.startsWith(rebuilt), "fields are the line's own text, in order");
}

// A reference line: always five fields, text after the fifth "~" ignored,
// the fields missing at its end empty.
void checkReferenceSplit(const QString& line) {
    const QStringList fields = host::tildeFields(line);
    check(fields.size() == 5, "five reference fields");
    const qsizetype tildes = line.count(u'~');
    QString rebuilt;
    for (qsizetype i = 0; i < 5; ++i) {
        check(!fields[i].isNull(), "a reference field is text, never Null");
        check(!fields[i].contains(u'~'), "no reference field holds a tilde");
        if (i > tildes) {
            check(fields[i].isEmpty(), "missing reference fields are empty");
            continue;
        }
        rebuilt += fields[i];
        if (i < tildes)
            rebuilt += u'~';
    }
    check(tildes >= 5 ? line.startsWith(rebuilt) : line == rebuilt,
          "reference fields are the line's own text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString line =
        host::decode1252(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));

    checkSplit(line, host::parseCustomer(line), fieldsIn(line, 14));
    checkSplit(line, host::parseUPC(line), fieldsIn(line, 5));
    checkSplit(line, host::parseTTL(line), fieldsIn(line, 8));
    // An order line of exactly 17 fields has one unit per case.
    const qsizetype detailCount = fieldsIn(line, 18);
    const host::DetailFields detail = host::parseDetail(line);
    checkSplit(line, detail, detailCount, detailCount == 17 ? 17 : -1);
    if (detailCount == 17)
        check(detail[17] == u"1", "one unit per case when the line has no case count");

    check(host::isTotalsLine(line) == line.startsWith(u"TTL"), "totals lines start with TTL");
    checkReferenceSplit(line);
    return 0;
}
