// "Finalize": the line counts, the warning, the totals, bundles and location.

#include "station/finalize_flow.h"
#include "support/hosted_station.h"

#include <QDir>
#include <QtTest>

using namespace tarvo;
using testing::StationFolder;

namespace {

// Drives the finalize step with scripted answers in place of the picker. A test builds an order in
// the store, queues the answers, calls cmdfinalize_Click() or getReturnedStatus(), and then reads
// the recorded prompts, the station state or the store. Answers have to be queued before the call,
// because the prompts come up while it runs. Flow inserts one header, with parts as its
// FileCountTotal, and numbers the detail lines from 1 in the order given.
struct Flow : testing::HostedStation {
    // Lines as (category, ordered, shipped, confirmed).
    explicit Flow(const QList<std::array<double, 4>>& lines, int parts = 1) {
        state.orderNumber = 123;
        folder.exec("INSERT INTO Order_Header (Order_Number, FileCount, FileCountTotal, "
                    "PickArea, Bundles01, Order_Location) VALUES (123, 1, ?, '7', 0, '')",
                    {parts});
        int number = 0;
        for (const auto& [category, ordered, shipped, confirmed] : lines)
            folder.exec("INSERT INTO Order_Detail (Order_Number, Line_Number, Sales_Category, "
                        "Quantity_Ordered, Quantity_Shipped, Confirmed) VALUES (123,?,?,?,?,?)",
                        {++number, category, ordered, shipped, confirmed});
    }
    // Gives the text of the first final panel on record, or an empty string when none was shown. A
    // test that clicks twice must therefore clear the records in between.
    QString finalStatus() const {
        for (const auto& r : prompt.records)
            if (r.kind == "finalPrompt")
                return r.text;
        return {};
    }
};

} // namespace

class TestFinalizeFlow : public QObject {
    Q_OBJECT
private slots:
    // A station of section "1" is warned only about unconfirmed category-1 lines.
    void warning_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("unconfirmedCategory");
        QTest::addColumn<bool>("warned");
        // An open line of category 2 brings no warning in section "1", yet the final status still
        // counts it as an exception.
        QTest::newRow("1, other category") << "1" << 2 << false;
        QTest::newRow("1, category 1") << "1" << 1 << true;
        // Outside section "1" the category does not narrow the warning: a category 1 line warns in
        // section "2", and a category 3 line in "ALL".
        QTest::newRow("2, category 1") << "2" << 1 << true;
        QTest::newRow("ALL") << "ALL" << 3 << true;
    }
    void warning() {
        QFETCH(QString, section);
        QFETCH(int, unconfirmedCategory);
        QFETCH(bool, warned);
        // The first line is complete and the second has 3 ordered and none shipped, which makes 2
        // lines, 1 confirmed and 1 exception in every row, whatever the section. The conversion to
        // double is spelled out because braces refuse to narrow an int variable.
        Flow f({{1, 2, 2, 1}, {double(unconfirmedCategory), 3, 0, 0}});
        f.state.workSection = section;
        const auto counts = getTotals(f.station);
        QCOMPARE(counts->totalLines, 2);
        QCOMPARE(counts->confirmedLines, 1);
        QCOMPARE(counts->exceptionLines(), 1);
        f.prompt.choiceAnswers << 1; // "Continue Processing" at the warning
        cmdfinalize_Click(f.station);
        QCOMPARE(f.prompt.records[0].title == "FINALIZE ORDER", warned);
        QCOMPARE(f.finalStatus().isEmpty(), warned); // continuing shows nothing more
        if (!warned)
            QVERIFY(f.finalStatus().contains("Exceptions = 1"));
    }

    void totals() {
        // Cartons are the 2 shipped of category 1; other is 3 + 1.5 = 4.5 from categories 2 and
        // 12. The 5 of category 0 are in neither sum, though that line counts among the 4. The
        // last line shipped 1.5 of 4 but is confirmed, so it is no exception.
        Flow f({{1, 2, 2, 1}, {0, 5, 5, 1}, {2, 3, 3, 1}, {12, 4, 1.5, 1}});
        cmdfinalize_Click(f.station);
        QCOMPARE(f.prompt.records.size(), 1); // no warning: every line confirmed
        // Compared to the letter, including the single \n before "Bundles" where the other breaks
        // are \r\n.
        QCOMPARE(f.finalStatus(),
                 QStringLiteral("Status: Order Complete\r\n\r\nTotal Lines = 4\r\nConfirmed Lines "
                                "= 4\r\nExceptions = NONE\r\n\r\nCARTONS (Shipped) = 2\r\nOTHER "
                                "(Shipped) = 4.5\nBundles= 0\r\nOrder Location= "));
    }

    // Bundles and location stored through the panel stay with the order,
    // also when the picker then goes on picking.
    void bundlesAndLocationStayWithTheOrder() {
        // The only line is confirmed, so no warning comes before the final panel.
        Flow f({{2, 1, 1, 1}});
        f.prompt.finalActions << "bundles"
                              << "location"
                              << "store"
                              << "continue";
        // Taken in turn: 3 answers the "bundles" keypad and 15 the "location" one, so the order
        // must follow the actions above.
        f.prompt.keypadAnswers << "3"
                               << "15";
        cmdfinalize_Click(f.station);
        QStringList asked; // the keypad's captions
        for (const auto& shown : f.prompt.records)
            if (shown.kind == u"keypad")
                asked << shown.text;
        QCOMPARE(asked, QStringList({"Total Bundles", "Order Location"}));
        // Read back from the store, since the state alone would not show that the values were
        // saved with the order.
        QCOMPARE(f.folder.scalar("SELECT Bundles01 FROM Order_Header").toDouble(), 3.0);
        QCOMPARE(f.folder.scalar("SELECT Order_Location FROM Order_Header"), QVariant("15"));
        QCOMPARE(f.state.bundleCount, Decimal(3));
        QVERIFY(!f.view.calls.contains("hideItemDetail"));

        // Without this, finalStatus() would return the panel of the first click.
        f.prompt.records.clear();
        f.prompt.finalActions << "bundles"
                              << "continue";
        // Cancelling the keypad must keep the 3 stored before, not clear it.
        f.prompt.keypadAnswers << "ESC";
        cmdfinalize_Click(f.station);
        QVERIFY(f.finalStatus().endsWith("Bundles= 3\r\nOrder Location= 15"));
        QCOMPARE(f.state.bundleCount, Decimal(3));
    }

    // "Order Complete" hides the item and scan panels whatever the
    // completion ended with: here the picker declines its confirmation.
    void orderCompleteHidesThePanels() {
        Flow f({{2, 1, 1, 1}});
        f.prompt.finalActions << "complete";
        f.prompt.choiceAnswers << 1; // "Continue" at "OK to finalize order and return to host ?"
        cmdfinalize_Click(f.station);
        QCOMPARE(f.prompt.records.last().text,
                 QStringLiteral("OK to finalize order and return to host ?"));
        QVERIFY(!f.view.scanPanelVisible);
        // Declining leaves the order in the store, so its header row is still there although the
        // panels are hidden.
        QCOMPARE(f.folder.scalar("SELECT count(*) FROM Order_Header").toInt(), 1);
    }

    void multiPartOrderOffersTheReturnedLocation() {
        // The header counts two parts, and the return file written below stands for a part already
        // sent back, with location 42.
        Flow f({{2, 1, 1, 1}}, 2);
        QFile rtn(f.state.hostPath +
                  "RTN/AAAAA.BBBB.CCCCCCCCCC.0001230202.DDDDDDDD.2_USER00003.RTN");
        QVERIFY(rtn.open(QIODevice::WriteOnly));
        rtn.write("header\r\nLOC42\r\n");
        // Closed before the click, so that the text has left the write buffer when the file is
        // read.
        rtn.close();
        f.prompt.choiceAnswers << 0;
        cmdfinalize_Click(f.station);
        // The location question has to come before the final panel, whose text already shows the
        // 42 taken by choice 0.
        QCOMPARE(f.prompt.records[0].entries, QStringList({"Use This Location", "Continue"}));
        QVERIFY(f.finalStatus().endsWith("Order Location= 42"));
    }

    // Each location a returned part recorded is offered until one is taken.
    void returnedLocation_data() {
        QTest::addColumn<QStringList>("locations"); // the LOC line of each return file
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("prompts");
        QTest::addColumn<QString>("orderLocation");
        // Answers are positions in the prompt's entries: 0 is "Use This Location" and 1 is
        // "Continue".
        QTest::newRow("one") << QStringList{"LOC15"} << QList<int>{0} << 1 << "15";
        // A LOC line with nothing after it offers no location, so the one the station already
        // holds stays.
        QTest::newRow("bare") << QStringList{"LOC"} << QList<int>{} << 0 << "old";
        QTest::newRow("last line wins") << QStringList{"LOC3\r\nLOC4"} << QList<int>{0} << 1 << "4";
        // Three prompts are expected although the middle file has a bare LOC, which brings none
        // when it stands alone.
        QTest::newRow("three declined")
            << QStringList{"LOC1", "LOC", "LOC3"} << QList<int>{1, 1, 1} << 3 << "old";
        QTest::newRow("second taken")
            << QStringList{"LOC1", "LOC2"} << QList<int>{1, 0} << 2 << "2";
    }
    void returnedLocation() {
        QFETCH(QStringList, locations);
        QFETCH(QList<int>, answers);
        QFETCH(int, prompts);
        QFETCH(QString, orderLocation);
        Flow f({}, 3);
        f.state.orderLocation = "old";
        // Each file name gets its own two-digit number, counted from 01, so that one return file
        // does not overwrite another.
        for (int i = 0; i < locations.size(); ++i)
            f.put(QStringLiteral("RTN/AAAAA.BBBB.CCCCCCCCCC.000123%103.DDDDDDDD.7_USER00001.RTN")
                      .arg(i + 1, 2, 10, QChar('0')),
                  "header\r\nTTL123~~\r\n" + locations[i].toLatin1() + "\r\n");
        for (int answer : answers)
            f.prompt.choiceAnswers << answer;
        getReturnedStatus(f.station);
        QCOMPARE(f.prompt.records.size(), prompts);
        QCOMPARE(f.state.orderLocation, orderLocation);
        // The row "bare" records no prompt, so it has no first record to look at.
        if (prompts > 0) {
            QCOMPARE(f.prompt.records[0].title, QStringLiteral("FINALIZE ORDER"));
            QVERIFY(f.prompt.records[0].text.startsWith(
                "Part of this order has been completed\r\n\r\nLocation = "));
            QCOMPARE(f.prompt.records[0].entries, QStringList({"Use This Location", "Continue"}));
        }
    }

    void returnedLocationUnreadable() {
        Flow f({}, 3);
        // With the folder gone the return files cannot be listed. The failure is told in a single
        // message, and no location question follows.
        QVERIFY(QDir(f.state.hostPath + "RTN").removeRecursively());
        getReturnedStatus(f.station);
        QCOMPARE(f.prompt.records.size(), 1);
        QCOMPARE(f.prompt.records[0].title, QStringLiteral("List RTN Orders"));
        QVERIFY(f.prompt.records[0].text.startsWith("List RTN Orders Error\r\n\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestFinalizeFlow)
#include "test_finalize_flow.moc"
