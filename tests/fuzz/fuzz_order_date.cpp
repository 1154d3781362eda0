// The order date of a customer line. The input is the field's bytes.

#include "core/text.h"
#include "fuzz_check.h"
#include "host/codepage.h"
#include "host/order_file.h"

using namespace tarvo;
using fuzz::check;

namespace {

// Digits, separators, blanks, the letters of month names and of a time of
// day ("T", "AM", "PM").
bool dateCharacter(QChar c) {
    return (c >= u'0' && c <= u'9') || c == u'/' || c == u'-' || c == u' ' || c == u':' ||
           c == u',' || c == u'.' || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// The date reads back the same from each form the host writes it in.
void checkReadsBack(const QDate& date) {
    for (const QString& form :
         {date.toString(u"MM/dd/yyyy"), date.toString(u"M/d/yyyy"), date.toString(Qt::ISODate),
          QStringLiteral("  ") + date.toString(u"MM/dd/yyyy"), date.toString(u"MM-dd-yyyy"),
          date.toString(u"yyyy/MM/dd"), date.toString(u"MMM d, yyyy"),
          date.toString(u"MM/dd/yyyy") + QStringLiteral(" 08:30:00")})
        check(host::orderDateFromText(form) == date, "a date reads back from its own text");
    if (date.year() >= 1930 && date.year() <= 2029)
        check(host::orderDateFromText(date.toString(u"MM/dd/yy")) == date,
              "a date reads back from its two-digit year");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        host::decode1252(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    const auto date = host::orderDateFromText(text);
    if (!date)
        return 0;
    check(date->isValid(), "a date read is a valid date");
    check(std::all_of(text.begin(), text.end(), dateCharacter),
          "only digits, separators, blanks and the words of dates make a date");
    const QString digits = trimBlanks(text);
    const qsizetype slash = digits.lastIndexOf(u'/');
    if (slash >= 0 && digits.size() - slash - 1 == 2)
        check(date->year() >= 1930 && date->year() <= 2029,
              "a two-digit year lies between 1930 and 2029");
    if (date->year() >= 1000 && date->year() <= 9999)
        checkReadsBack(*date);
    return 0;
}
