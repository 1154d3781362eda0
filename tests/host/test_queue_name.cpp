// The names of an order part on its road through the host folder: built
// from the queue name and parsed back.

#include "host/queue_name.h"

#include <QtTest>

using namespace tarvo::host;

// Checks QueueName on sample names alone, with no files touched. parse splits a name into its
// parts, and the other functions build claimed names, return names and wildcard patterns that must
// agree with those parts. In the rows that parse, the fourth field holds six order digits, two
// digits of part number and two of part count: 1001010103 is order 100101, part 1 of 3.
class TestQueueName : public QObject {
    Q_OBJECT
private slots:
    // A queue name's parts, its claimed and return names, and back.
    void roundTrip_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("listLine");
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("parts");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("previous");
        QTest::newRow("part 1 of 3") << "WHS01.1000.BATCH00000.1001010103.20261215.1.ORD"
                                     << "WHS01:BATCH00000:100101:1" << 1 << 3 << "1"
                                     << "";
        // The previous part's prefix stops after the fourth field, with the part number one lower:
        // 1001010303 gives 1001010203.
        QTest::newRow("part 3 of 3, long area")
            << "WHS01.1000.BATCH00000.1001010303.20261215.AREA7.IDX"
            << "WHS01:BATCH00000:100101:AREA7" << 3 << 3 << "AREA7"
            << "WHS01.1000.BATCH00000.1001010203";
        QTest::newRow("nine-character fourth key")
            << "WHS01.1000.BATCH00000.0000420101.202612150.12.ORD"
            << "WHS01:BATCH00000:000042:12" << 1 << 1 << "12"
            << "";
        // A part count of 1 means no previous part, even though the part number 2 is above 1.
        QTest::newRow("order in one part, numbered 2")
            << "AAAAA.BBBB.CCCCCCCCCC.0001230201.DDDDDDDD.7.ORD"
            << "AAAAA:CCCCCCCCCC:000123:7" << 2 << 1 << "7"
            << "";
    }
    void roundTrip() {
        QFETCH(QString, name);
        QFETCH(QString, listLine);
        QFETCH(int, part);
        QFETCH(int, parts);
        QFETCH(QString, area);
        QFETCH(QString, previous);
        const auto parsed = QueueName::parse(name);
        QVERIFY(parsed);
        QCOMPARE(parsed->name, name);
        QCOMPARE(parsed->listLine(), listLine);
        QCOMPARE(parsed->partNumber, part);
        QCOMPARE(parsed->partCount, parts);
        QCOMPARE(parsed->pickArea, area);
        QCOMPARE(parsed->previousPartPrefix(), previous);
        QCOMPARE(parsed->orderDigits, listLine.section(u':', 2, 2));

        // Drops the four characters of .ORD or .IDX. queueNameOf adds the extension it is given,
        // so the .IDX row comes back as .ORD.
        const QString base = name.chopped(4);
        for (const QString extension : {".PND", ".IDX", ".RTN"}) {
            const QString claimed = QueueName::claimedName(name, 12, extension);
            QCOMPARE(claimed, base + "_USER00012" + extension);
            QCOMPARE(QueueName::claimingUser(claimed), std::optional<qint32>(12));
            QCOMPARE(QueueName::queueNameOf(claimed, ".ORD"), base + ".ORD");
            QCOMPARE(QueueName::orderDigitsOf(claimed), parsed->orderDigits);
        }
        // toInt drops leading zeros, so 000042 goes in as 42 and must be padded again. The pattern
        // stops after the order digits, and the expression is anchored at both ends, hence the
        // added star.
        const QString pattern = QueueName::orderPattern(parsed->orderDigits.toInt());
        QVERIFY(QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern + "*"))
                    .match(name)
                    .hasMatch());
    }

    // Names off the layout parse as nothing; a claimed name needs five or
    // more digits after its last "_USER" mark.
    void notQueueNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("queue");
        QTest::addColumn<bool>("claimed");
        QTest::newRow("too short")
            << "WHS01.1000.BATCH00000.1001010103.2026.1.ORD" << false << false;
        QTest::newRow("part digits not digits")
            << "WHS01.1000.BATCH00000.100101x103.20261215.1.ORD" << false << false;
        // The mark leaves the layout intact, so parse still accepts the name; only claimingUser
        // refuses it.
        QTest::newRow("four user digits")
            << "WHS01.1000.BATCH00000.1001010103.20261215.1_USER0012.PND" << true << false;
        // 99999999999 is above 2147483647, the largest qint32, so the result must be empty, not a
        // wrapped number.
        QTest::newRow("user digits over 32 bits")
            << "WHS01.1000.BATCH00000.1001010103.20261215.1_USER99999999999.PND" << true << false;
        QTest::newRow("letters after the mark")
            << "WHS01.1000.BATCH00000.1001010103.20261215.1_USER0001A.PND" << true << false;
        QTest::newRow("no extension") << "x_USER00012" << false << false;
    }
    void notQueueNames() {
        QFETCH(QString, name);
        QFETCH(bool, queue);
        QFETCH(bool, claimed);
        QCOMPARE(QueueName::parse(name).has_value(), queue);
        QCOMPARE(QueueName::claimingUser(name).has_value(), claimed);
    }

    void patterns() {
        QCOMPARE(QueueName::orderPattern(42), "?????.????.??????????.000042");
        QCOMPARE(QueueName::orderDigitsFor(1234567), "1234567");
        // Order 123, part 2 of 3, gives 0001230203. The semicolon and the star of the area each
        // become a question mark, so the area cannot widen the pattern to any length.
        QCOMPARE(QueueName::claimedPairPattern(123, 2, 3, "7;*", 12),
                 "?????.????.??????????.0001230203.?????????.7??_USER00012.*");
    }
};

QTEST_GUILESS_MAIN(TestQueueName)
#include "test_queue_name.moc"
