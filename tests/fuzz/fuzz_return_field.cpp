// The fields of a return file as the store's values write them. The first
// byte picks the kind of value, the rest is its bytes.

#include "fuzz_check.h"
#include "host/codepage.h"
#include "host/return_file.h"

#include <QRegularExpression>

#include <cmath>
#include <cstring>

using namespace tarvo;
using fuzz::check;

namespace {

// Copies at most sizeof(T) bytes over a zeroed value, so short input leaves the rest zero: three
// bytes given for a qint64 fill its first three and the other five stay 0.
template <typename T> T valueOf(const QByteArray& bytes) {
    T value{};
    std::memcpy(&value, bytes.constData(), std::min(sizeof value, std::size_t(bytes.size())));
    return value;
}

// Refuses exponents, leading zeros, trailing zeros of a fraction and minus zero: "0.5" passes,
// while "1e5", "0.50" and "-0" do not.
bool plainDecimal(const QString& text, bool fraction) {
    static const QRegularExpression whole(QStringLiteral(R"(^-?(0|[1-9][0-9]*)$)"));
    static const QRegularExpression decimal(
        QStringLiteral(R"(^-?(0|[1-9][0-9]*)(\.[0-9]*[1-9])?$)"));
    return (fraction ? decimal : whole).match(text).hasMatch() && text != u"-0";
}

void checkReal(double value) {
    const QString text = host::returnFieldText(value);
    // The bytes may form a NaN or an infinity. The text is made before this test, so the
    // conversion has to survive those too.
    if (!std::isfinite(value))
        return; // the store refuses such a value before it could be written
    check(plainDecimal(text, true), "a real is written as a plain decimal");
    bool ok = false;
    // The comparison is exact, so the text must carry every digit the double needs. Negative zero
    // written as "0" passes, as 0.0 equals -0.0.
    check(text.toDouble(&ok) == value && ok, "a real reads back as the same value");
}

void checkWhole(qint64 value, const QVariant& stored) {
    const QString text = host::returnFieldText(stored);
    check(plainDecimal(text, false), "a whole number is written as plain digits");
    check(text.toLongLong() == value, "a whole number reads back as the same value");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    // A first byte of 7 gives 7 % 5 = 2, the 32-bit case.
    switch (data[0] % 5) {
    case 0:
        checkReal(valueOf<double>(bytes));
        break;
    case 1:
        checkWhole(valueOf<qint64>(bytes), QVariant(valueOf<qint64>(bytes)));
        break;
    case 2:
        checkWhole(valueOf<qint32>(bytes), QVariant(valueOf<qint32>(bytes)));
        break;
    case 3: {
        // A text goes back to the host byte for byte.
        const QString text = host::decode1252(bytes);
        check(host::encode1252(host::returnFieldText(text)) == bytes,
              "a text field is written back byte for byte");
        break;
    }
    default: {
        const QString time = host::hhmmss(host::decode1252(bytes));
        static const QRegularExpression hhmmss(
            QStringLiteral(R"(^([01][0-9]|2[0-3])[0-5][0-9][0-5][0-9]$)"));
        // An empty result is accepted for any text, even one that holds a time.
        check(time.isEmpty() || hhmmss.match(time).hasMatch(), "a time is written as hhmmss");
        break;
    }
    }
    check(host::returnFieldText(QVariant()).isEmpty(), "Null is written as nothing");
    return 0;
}
