// The shared helpers: text helpers, decimals and numeric checks.

#include "core/decimal.h"
#include "core/numbers.h"
#include "core/text.h"

#include <QtTest>

using namespace tarvo;

// Qt Test runs the private slots by itself: a slot ending in _data fills a table, and the slot of
// the same name without it runs once for each row, fetching columns by name. The column names and
// types in both must agree.
class TestCore : public QObject {
    Q_OBJECT
private slots:
    void escapeAmpersands_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one") << "A&B"
                             << "A&&B";
        QTest::newRow("two") << "&&"
                             << "&&&&";
        QTest::newRow("none") << "SMITH GROCERY"
                              << "SMITH GROCERY";
        QTest::newRow("empty") << ""
                               << "";
    }
    void escapeAmpersands() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The namespace is needed because the slot of the same name hides the function inside the
        // class.
        QCOMPARE(tarvo::escapeAmpersands(text), expected);
    }

    void blankIfNull_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("null") << QVariant() << QVariant(QStringLiteral(" "));
        // A variant with a string type but no value; the row after it holds a string that is
        // empty.
        QTest::newRow("null text")
            << QVariant(QMetaType(QMetaType::QString)) << QVariant(QStringLiteral(" "));
        QTest::newRow("empty") << QVariant(QString()) << QVariant(QStringLiteral(" "));
        QTest::newRow("text 0") << QVariant(QStringLiteral("0")) << QVariant(QStringLiteral("0"));
        // Zero is a value, not a blank: it stays a number here and a text in the row above.
        QTest::newRow("number 0") << QVariant(0) << QVariant(0);
        QTest::newRow("U") << QVariant(QStringLiteral("U")) << QVariant(QStringLiteral("U"));
    }
    void blankIfNull() {
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        QCOMPARE(tarvo::blankIfNull(value), expected);
    }

    void decimalRoundTrip_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << "12"
                               << "12";
        QTest::newRow("half") << "12.5"
                              << "12.5";
        QTest::newRow("trailing zeros") << "12.500"
                                        << "12.5";
        QTest::newRow("negative") << "-0.25"
                                  << "-0.25";
        // Four decimals are kept and the half in the fifth goes up; rounding half to even would
        // give 1.
        QTest::newRow("rounded") << "1.00005"
                                 << "1.0001";
        QTest::newRow("blanks") << " 7 "
                                << "7";
        QTest::newRow("zero") << "-0"
                              << "0";
    }
    void decimalRoundTrip() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        auto d = Decimal::parse(text);
        // Stops the test on a failed parse, before d is dereferenced.
        QVERIFY(d);
        QCOMPARE(d->toString(), shown);
    }

    void decimalSumsExactly() {
        Decimal sum;
        // Ten binary doubles of 0.1 add up to just under 1, so equality here shows decimal
        // arithmetic.
        for (int i = 0; i < 10; ++i)
            sum += *Decimal::parse("0.1");
        QCOMPARE(sum, Decimal(1));
        // As a double the sum is 0.30000000000000004; the conversion to Decimal rounds the tail
        // away.
        QCOMPARE(Decimal::fromVariant(QVariant(0.1 + 0.2)).toString(), QStringLiteral("0.3"));
        QCOMPARE(Decimal::fromVariant(QVariant()).toString(), QStringLiteral("0"));
        QVERIFY(!Decimal::parse("1,000"));
        QVERIFY(!Decimal::parse("abc"));
        // Twenty digits lie past the 64-bit integer range; the parse refuses them instead of
        // cutting them short.
        QVERIFY(!Decimal::parse("99999999999999999999"));
    }

    void numeric_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        QTest::newRow("digits") << "0123456789012" << true;
        QTest::newRow("blanks") << "  42 " << true;
        QTest::newRow("sign") << "-5" << true;
        QTest::newRow("point") << "2.5" << true;
        QTest::newRow("exponent") << "1e3" << true;
        QTest::newRow("letters") << "12A4" << false;
        QTest::newRow("thousands") << "1,000" << false;
        // Blanks are allowed around a number but not within it.
        QTest::newRow("blank inside") << "12 34" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dash") << "-" << false;
    }
    void numeric() {
        QFETCH(QString, text);
        QFETCH(bool, numeric);
        QCOMPARE(isNumeric(text), numeric);
    }

    void wholeNumbers() {
        // The second argument is the width in bits of a signed result: 16 allows up to 32767, so
        // 32768 below overflows.
        QCOMPARE(toWholeNumber("000123", 32).value(), 123);
        QCOMPARE(toWholeNumber("2.5", 16).value(), 2); // half to even
        QCOMPARE(toWholeNumber("32767", 16).value(), 32767);
        const auto overflow = toWholeNumber("32768", 16);
        QVERIFY(!overflow);
        // The two failures are told apart by number: 6 for a value too large, 13 for a text that
        // is no number.
        QCOMPARE(overflow.failure().number, 6);
        const auto mismatch = toWholeNumber("abc", 32);
        QVERIFY(!mismatch);
        QCOMPARE(mismatch.failure().number, 13);
    }
};

QTEST_GUILESS_MAIN(TestCore)
#include "test_core.moc"
