// What one scan of an order line comes to: the quantity it stands for, the
// questions the picker must answer, and what is written.

#include "picking/order_view.h"
#include "picking/scan_rules.h"

#include <QtTest>

using namespace tarvo;
using namespace tarvo::picking;

namespace {

// Runs the scan rules without a screen or a store, one table row at a time. A row gives the order
// line, the code type, the settings and the picker's answers; decide() turns these into the rules'
// input and calls decideScan() again with the same line after each answer, until no question is
// left. The answers gathered so far are the only input that changes between calls. The last
// decision is then put into short text, and so is each question on the way, so that a row can
// state its expected outcome in a few words.
constexpr int plain = 0;
// Held as int because the rows stream them into the int column codeType, and Qt Test checks a
// value's type against its column.
constexpr int pack = code_type::pack;
constexpr int caseCode = code_type::caseCode;
constexpr int itemNumber = code_type::itemNumber;

// "-" when nothing is written; else the shipped quantity ("=" when kept),
// then "confirmed"/"open" and "code n" for the columns written.
QString describe(const std::optional<LineWrite>& write) {
    if (!write)
        return QStringLiteral("-");
    QString text = write->shipped ? write->shipped->toString() : QStringLiteral("=");
    // An unset confirmed adds nothing, so the expected text "1" says that only the shipped
    // quantity is written and that confirmation and exception code are left out of the write.
    if (write->confirmed)
        text += *write->confirmed ? QStringLiteral(" confirmed") : QStringLiteral(" open");
    if (write->exceptionCode)
        text += QStringLiteral(" code %1").arg(*write->exceptionCode);
    return text;
}

// A question as the test names it, with the quantity it names.
QString questionName(const ScanDecision& d) {
    // The quantity is taken from the decision itself, which lets a row check the number put to the
    // picker, as in "exceeds 6".
    switch (d.question) {
    case ScanQuestion::Keypad:
        return QStringLiteral("keypad");
    case ScanQuestion::PackCodeNotInUnits:
        return QStringLiteral("pack");
    case ScanQuestion::UnitsWithoutPackCode:
        return QStringLiteral("units");
    case ScanQuestion::CaseExceedsOrder:
        return QStringLiteral("case ") + d.quantity.toString();
    case ScanQuestion::QuantityExceedsOrder:
        return QStringLiteral("exceeds ") + d.quantity.toString();
    // decide() leaves its loop on None before it asks for a name, so "none" does not turn up in
    // its list of prompts.
    case ScanQuestion::None:
        break;
    }
    return QStringLiteral("none");
}

} // namespace

// Qt Test runs the private slots itself. A slot whose name ends in _data fills the table for the
// slot named without it, which then runs once for each row.
class TestScanRules : public QObject {
    Q_OBJECT
private slots:
    // One definition of a unit line for the scan and the detail panel:
    // blanks around "U" count, tabs and line ends do not.
    void unitCode_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("unit");
        QTest::newRow("U") << "U" << true;
        QTest::newRow("blanks around") << "  U " << true;
        QTest::newRow("tab after") << "U\t" << false;
        QTest::newRow("line end after") << "U\r\n" << false;
        QTest::newRow("small u") << "u" << false;
        QTest::newRow("empty") << "" << false;
    }
    // Puts the same text through isUnitCode() and both overloads of isUnitLine(), so a change to
    // one of them alone shows up. Only deliveryCode is set on the line, as the answer must rest on
    // that field.
    void unitCode() {
        QFETCH(QString, code);
        QFETCH(bool, unit);
        QCOMPARE(picking::isUnitCode(code), unit);
        QCOMPARE(picking::isUnitLine(code), unit);
        ScanLine line;
        line.deliveryCode = code;
        QCOMPARE(picking::isUnitLine(line), unit);
    }

    // Rows stream their values in the order of these columns, so a new column needs a value at the
    // same place in every row. The line and the code type come first, then the settings and the
    // picker's answers; the last five columns are the expected outcome.
    void decide_data() {
        QTest::addColumn<QString>("ordered");
        QTest::addColumn<QString>("shipped");
        QTest::addColumn<QString>("delivery");
        QTest::addColumn<int>("caseCount");
        QTest::addColumn<int>("codeType");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QStringList>("keypad");
        QTest::addColumn<QList<int>>("choices");
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("completion");
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<int>("failure");

        const QStringList none;
        // Expected prompts, spelled as questionName() returns them. They are not answers: what the
        // picker types stands in the keypad column, earlier in the row.
        const QStringList keypad{"keypad"};
        const QString exceeds6 = "exceeds 6";
        const QString packPrompt = "pack";
        const QString unitPrompt = "units";

        // The usual settings, nothing shipped yet.
        QTest::newRow("O1 plain code")
            << "1"
            << "0"
            << "" << 1 << plain << 1 << 0 << false << none << QList<int>{} << "1 confirmed code 0"
            << true << false << none << 0;
        QTest::newRow("O4 keypad 4")
            << "4"
            << "0"
            << "" << 1 << plain << 1 << 0 << false << QStringList{"4"} << QList<int>{}
            << "4 confirmed code 0" << true << false << keypad << 0;
        // 3 of 4 closes the line short with code 2, and the picker is not asked about the
        // shortage.
        QTest::newRow("O4 keypad 3")
            << "4"
            << "0"
            << "" << 1 << plain << 1 << 0 << false << QStringList{"3"} << QList<int>{}
            << "3 confirmed code 2" << true << false << keypad << 0;
        // 6 is above the 4 ordered, so a second question names it. Choice 0 accepts, and the
        // completion message is expected besides done.
        QTest::newRow("O4 keypad 6 accepted")
            << "4"
            << "0"
            << "" << 1 << plain << 1 << 0 << false << QStringList{"6"} << QList<int>{0}
            << "6 confirmed code 3" << true << true << QStringList{"keypad", exceeds6} << 0;
        // With no choice left the second question is declined: the keyed 6 is dropped and nothing
        // is written.
        QTest::newRow("O4 keypad 6 declined")
            << "4"
            << "0"
            << "" << 1 << plain << 1 << 0 << false << QStringList{"6"} << QList<int>{} << "-"
            << false << false << QStringList{"keypad", exceeds6} << 0;
        // Keying 1 is treated unlike keying 3: the 1 is written, but the line is neither confirmed
        // nor given a code, and the scan does not count as done.
        QTest::newRow("O4 keypad 1") << "4"
                                     << "0"
                                     << "" << 1 << plain << 1 << 0 << false << QStringList{"1"}
                                     << QList<int>{} << "1" << false << false << keypad << 0;
        // The list holds one entry, so the keypad is answered; a list without entries would be
        // turned into ESC by decide(). The outcome is the same as for keying 1.
        QTest::newRow("O4 keypad empty") << "4"
                                         << "0"
                                         << "" << 1 << plain << 1 << 0 << false << QStringList{""}
                                         << QList<int>{} << "1" << false << false << keypad << 0;
        QTest::newRow("O4 keypad ESC") << "4"
                                       << "0"
                                       << "" << 1 << plain << 1 << 0 << false << QStringList{"ESC"}
                                       << QList<int>{} << "-" << false << false << keypad << 0;
        // The zeros are passed on as typed and must be gone from both the question and the written
        // quantity: 007 is held against the order as 7.
        QTest::newRow("O4 keypad 007")
            << "4"
            << "0"
            << "" << 1 << plain << 1 << 0 << false << QStringList{"007"} << QList<int>{0}
            << "7 confirmed code 3" << true << true << QStringList{"keypad", "exceeds 7"} << 0;
        // A case code stands for CaseCount pieces, so one scan fills the 24 ordered, with no
        // keypad although 24 is above the limit of 1.
        QTest::newRow("O24 case 24")
            << "24"
            << "0"
            << "" << 24 << caseCode << 1 << 0 << false << none << QList<int>{}
            << "24 confirmed code 0" << true << false << none << 0;
        // A case that falls short still confirms the line: 12 of 24 gives code 2.
        QTest::newRow("O24 case 12")
            << "24"
            << "0"
            << "" << 12 << caseCode << 1 << 0 << false << none << QList<int>{}
            << "12 confirmed code 2" << true << false << none << 0;
        // A pack code on a line that is not a unit line is questioned, and no keypad follows.
        // Accepting closes the line with 0 shipped and code 2.
        QTest::newRow("O10 pack code, not in units")
            << "10"
            << "0"
            << "" << 1 << pack << 1 << 0 << false << none << QList<int>{0} << "0 confirmed code 2"
            << true << false << QStringList{packPrompt} << 0;
        QTest::newRow("O10 pack code, not in units, declined")
            << "10"
            << "0"
            << "" << 1 << pack << 1 << 0 << false << none << QList<int>{} << "-" << false << false
            << QStringList{packPrompt} << 0;
        // The opposite mismatch, a unit line scanned without its pack code. Accepted, it ends as
        // the pack code row does, with 0 and code 2.
        QTest::newRow("O10 unit line, item number")
            << "10"
            << "0"
            << "U" << 1 << itemNumber << 1 << 0 << false << none << QList<int>{0}
            << "0 confirmed code 2" << true << false << QStringList{unitPrompt} << 0;
        QTest::newRow("O10 unit line, plain code, declined")
            << "10"
            << "0"
            << " U " << 1 << plain << 1 << 0 << false << none << QList<int>{1} << "-" << false
            << false << QStringList{unitPrompt} << 0;
        // Pack code and unit line agree here, so the mismatch question falls away and the keypad
        // settles the quantity.
        QTest::newRow("O10 unit line, pack code, keypad 10")
            << "10"
            << "0"
            << " U " << 1 << pack << 1 << 0 << false << QStringList{"10"} << QList<int>{}
            << "10 confirmed code 0" << true << false << keypad << 0;

        // Edge cases.
        QTest::newRow("case code, CaseCount 0")
            << "24"
            << "0"
            << "" << 0 << caseCode << 1 << 0 << false << none << QList<int>{}
            << "0 confirmed code 2" << true << false << none << 0;
        // A case code on a unit line does not bring the question about a missing pack code; 2 of 2
        // simply fills the line.
        QTest::newRow("case code on a unit line")
            << "2"
            << "0"
            << "U" << 2 << caseCode << 1 << 0 << false << none << QList<int>{}
            << "2 confirmed code 0" << true << false << none << 0;
        // A case of 24 against 12 ordered has its own question, "case 24", in place of the
        // "exceeds" one used for keyed quantities.
        QTest::newRow("case code above the order")
            << "12"
            << "0"
            << "" << 24 << caseCode << 1 << 0 << false << none << QList<int>{0}
            << "24 confirmed code 3" << true << true << QStringList{"case 24"} << 0;
        // One more piece is expected: 2 + 1 = 3. With 2 already shipped the shortage confirms the
        // line, while the same answer at 0 shipped leaves it unconfirmed.
        QTest::newRow("2 counted, keypad empty")
            << "4"
            << "2"
            << "" << 1 << plain << 1 << 0 << false << QStringList{""} << QList<int>{}
            << "3 confirmed code 2" << true << false << keypad << 0;
        // The keyed amount is added to what is shipped: 2 + 2 = 4 fills the line.
        QTest::newRow("2 counted, keypad 2")
            << "4"
            << "2"
            << "" << 1 << plain << 1 << 0 << false << QStringList{"2"} << QList<int>{}
            << "4 confirmed code 0" << true << false << keypad << 0;
        // Keying the full ordered quantity does not give 2 + 4 = 6. The row expects 4, no question
        // about an excess, and code 1 where the row above has 0.
        QTest::newRow("2 counted, keypad 4")
            << "4"
            << "2"
            << "" << 1 << plain << 1 << 0 << false << QStringList{"4"} << QList<int>{}
            << "4 confirmed code 1" << true << false << keypad << 0;
        // Mode 1 still opens the keypad for an administrator. The next row has the same line
        // without that right, and one piece is counted with no question.
        QTest::newRow("mode 1, administrator keys")
            << "4"
            << "0"
            << "" << 1 << plain << 1 << 1 << true << QStringList{"4"} << QList<int>{}
            << "4 confirmed code 0" << true << false << keypad << 0;
        QTest::newRow("mode 1, user counts one")
            << "4"
            << "0"
            << "" << 1 << plain << 1 << 1 << false << none << QList<int>{} << "1" << false << false
            << none << 0;
        // In mode 2 the administrator gets no keypad either, so the scan counts one piece.
        QTest::newRow("mode 2, administrator counts one")
            << "4"
            << "0"
            << "" << 1 << plain << 1 << 2 << true << none << QList<int>{} << "1" << false << false
            << none << 0;
        // 4 ordered is within the limit of 10, so scans count one by one. This one writes 1 and
        // leaves the line unconfirmed; the next row starts at 3 and closes it with 3 + 1 = 4.
        QTest::newRow("limit 10, first scan") << "4"
                                              << "0"
                                              << "" << 1 << plain << 10 << 0 << false << none
                                              << QList<int>{} << "1" << false << false << none << 0;
        QTest::newRow("limit 10, fourth scan")
            << "4"
            << "3"
            << "" << 1 << plain << 10 << 0 << false << none << QList<int>{} << "4 confirmed code 0"
            << true << false << none << 0;
        // A typed text that is no number ends in a failure: nothing is written and done stays
        // false. The other rows have 0 in the last column, which decide() uses for no failure.
        QTest::newRow("keypad answer not a number")
            << "4"
            << "0"
            << "" << 1 << plain << 1 << 0 << false << QStringList{"4a"} << QList<int>{} << "-"
            << false << false << keypad << 13;
    }

    void decide() {
        QFETCH(QString, ordered);
        QFETCH(QString, shipped);
        QFETCH(QString, delivery);
        QFETCH(int, caseCount);
        QFETCH(int, codeType);
        QFETCH(int, limit);
        QFETCH(int, mode);
        QFETCH(bool, admin);
        QFETCH(QStringList, keypad);
        QFETCH(QList<int>, choices);
        QFETCH(QString, write);
        QFETCH(bool, done);
        QFETCH(bool, completion);
        QFETCH(QStringList, prompts);
        QFETCH(int, failure);

        // Filled by position, so the values must keep the field order of ScanLine. Ordered and
        // shipped have to be valid numbers in every row, as their parse results are dereferenced
        // here.
        const ScanLine line{
            42, "WIDGET", delivery, *Decimal::parse(ordered), *Decimal::parse(shipped), caseCount};
        const ScanSettings settings{limit, qint16(mode), admin};
        // The picker answers each question as it comes; "ESC", or no answer
        // left, cancels the keypad, and an exception prompt with no answer
        // left is left as it is.
        ScanAnswers answers;
        QStringList asked;
        ScanDecision d;
        for (;;) {
            d = decideScan(line, codeType, settings, answers);
            if (d.question == ScanQuestion::None)
                break;
            // Lets three questions through and fails on a fourth. Without it, a rule that repeats
            // its question despite an answer would keep the loop going for ever.
            QVERIFY(asked.size() < 3);
            asked << questionName(d);
            // A decision that still asks must carry no outcome, or a caller could act on it before
            // the picker has answered.
            QVERIFY(!d.write && !d.done && !d.failure);
            if (d.question == ScanQuestion::Keypad) {
                const QString typed = keypad.isEmpty() ? QStringLiteral("ESC") : keypad.takeFirst();
                // emplace() marks the keypad as answered even when it was cancelled: ESC goes in
                // as an empty KeyedQuantity, which the next call can tell from a keypad not yet
                // asked for.
                answers.keypad.emplace(typed == u"ESC" ? KeyedQuantity() : KeyedQuantity(typed));
            } else {
                // The test for an empty list has to come first, as takeFirst() needs an entry.
                // Answers are added in the order of the questions, true for choice 0 only.
                answers.exceptions << (!choices.isEmpty() && choices.takeFirst() == 0);
            }
        }
        QCOMPARE(describe(d.write), write);
        QCOMPARE(d.done, done);
        QCOMPARE(d.completionMessage, completion);
        QCOMPARE(d.failure ? d.failure->number : 0, failure);
        // Compares the whole list, so a question that is missing, added or out of order fails the
        // row even where the written result is right.
        QCOMPARE(asked, prompts);
    }
};

// A QCoreApplication is enough, since the questions come back as values and no window is opened.
QTEST_GUILESS_MAIN(TestScanRules)
#include "test_scan_rules.moc"
