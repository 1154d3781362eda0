// The scan as the main screen runs it: the station itself is the line view.

#include "support/hosted_station.h"

#include <QtTest>

using namespace tarvo;

class TestStationScan : public QObject {
    Q_OBJECT
private slots:
    // The alert sounds just before the "not found" message, and only while
    // sound is enabled.
    void alertBeforeNotFound() {
        for (bool enabled : {true, false}) {
            testing::HostedStation q;
            q.state.orderNumber = 123;
            q.state.soundEnabled = enabled;
            int messagesWhenPlayed = -1;
            q.sound.onPlay = [&] { messagesWhenPlayed = int(q.prompt.records.size()); };
            q.station.scanEntry("99999");
            QCOMPARE(q.prompt.transcript(),
                     QStringList({"Message|Entered UPC/Item Number was not found"}));
            QCOMPARE(q.sound.plays, enabled ? 1 : 0);
            QCOMPARE(messagesWhenPlayed, enabled ? 0 : -1);
        }
    }

    // A scanned code moves the list to its line and confirms it; the list
    // then no longer shows it.
    void scanConfirmsThroughTheLineList() {
        testing::HostedStation q;
        q.state.orderNumber = 123;
        q.folder.exec("INSERT INTO Order_Header (Order_Number, PickArea, Bundles01) "
                      "VALUES (123, '7', 0)");
        for (int line : {1, 2})
            q.folder.exec("INSERT INTO Order_Detail (Order_Number, Line_Number, Section, "
                          "Sales_Category, Item_Number, Description, Quantity_Ordered, "
                          "Quantity_Shipped, Exception_Code, Confirmed, CaseCount) "
                          "VALUES (123, ?, 'A', 2, ?, 'ITEM', 1, 0, 0, 0, 1)",
                          {line, 1000 + line});
        q.folder.exec("INSERT INTO UPC VALUES (555, 1002, 0, 123)");
        q.station.refreshOrderData();
        QCOMPARE(q.station.lines.rowCount(), 2);
        q.station.scanEntry("555");
        QCOMPARE(q.station.lines.rowCount(), 1);
        QCOMPARE(q.folder.scalar("SELECT Line_Number FROM Order_Detail WHERE Confirmed=1"),
                 QVariant(2));
        QVERIFY(q.prompt.records.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestStationScan)
#include "test_station_scan.moc"
