// The scan as the main screen runs it: the station itself is the line view.

#include "support/hosted_station.h"

#include <QtTest>

#include <cerrno>

using namespace tarvo;

// Lines first to last of an order, each of its own item (10000 + its
// number), two ordered, in section A at A-50.
bool addLines(testing::HostedStation& q, int order, int first, int last) {
    auto db = q.folder.db();
    if (!db.transaction())
        return false;
    for (int line = first; line <= last; ++line)
        if (!db.exec("INSERT INTO Order_Detail (Order_Number, Line_Number, Section, Location, "
                     "Sales_Category, Item_Number, Description, Quantity_Ordered, "
                     "Quantity_Shipped, Exception_Code, Confirmed, CaseCount) "
                     "VALUES (?, ?, 'A', 'A-50', 2, ?, 'ITEM', 2, 0, 0, 0, 1)",
                     {order, line, 10000 + line}))
            return false;
    return bool(db.commit());
}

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

    // A refused scan that comes before the screen opened the sound opens it
    // first, then alerts; a sound that cannot be opened says so, and the
    // refusal comes silent.
    void refusalBeforeTheSoundIsOpened_data() {
        QTest::addColumn<int>("deviceError");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("opened") << 0
                                << QStringList{"Message|Entered UPC/Item Number was not found"};
        QTest::newRow("no audio device")
            << ENODEV
            << QStringList{"Load Sound File|19 No audio output device",
                           "Message|Entered UPC/Item Number was not found"};
    }
    void refusalBeforeTheSoundIsOpened() {
        QFETCH(int, deviceError);
        QFETCH(QStringList, shown);
        testing::HostedStation q;
        q.sound.loadFailure = {deviceError, "No audio output device"};
        q.station.deferUntilPainted();
        q.station.startUp(q.folder.path(), "1.0.0");
        QVERIFY(q.sound.loadedPath.isEmpty());
        q.state.userNumber = 7;
        q.state.orderNumber = 123;
        q.prompt.records.clear();
        QString openedWhenPlayed;
        q.sound.onPlay = [&] { openedWhenPlayed = q.sound.loadedPath; };
        q.station.scanEntry("99999");
        QCOMPARE(q.prompt.transcript(), shown);
        QCOMPARE(q.sound.plays, deviceError == 0 ? 1 : 0);
        if (deviceError == 0)
            QCOMPARE(openedWhenPlayed, q.folder.path() + "tarvo.WAV");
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

    // A scan of a line far down a long order, whose values the list has not
    // read yet, lands on that line: after a partial count the list stands on
    // it, its rows around it in their places, the detail on its item.
    void scanLandsOnALineNotYetRead() {
        testing::HostedStation q;
        q.state.orderNumber = 123;
        q.folder.exec("INSERT INTO Order_Header (Order_Number, PickArea, Bundles01) "
                      "VALUES (123, '7', 0)");
        QVERIFY(addLines(q, 123, 1, 2000));
        q.folder.exec("INSERT INTO UPC VALUES (555, 11900, 0, 123)");
        q.station.refreshOrderData();
        QCOMPARE(q.station.lines.rowCount(), 2000);
        q.prompt.keypadAnswers.enqueue("1");
        q.station.scanEntry("555");
        QCOMPARE(q.prompt.transcript(), QStringList({"Quick Keyboard|Quantity (Ordered: 2)"}));
        QCOMPARE(
            q.folder.scalar("SELECT Quantity_Shipped FROM Order_Detail WHERE Line_Number=1900"),
            QVariant(1.0));
        QCOMPARE(q.station.lines.currentRow(), 1899);
        QCOMPARE(q.station.lines.currentLine()->lineNumber, QVariant(1900));
        QCOMPARE(q.station.lines.currentLine()->quantityShipped, QVariant(1.0));
        QCOMPARE(q.station.lines.line(1898).lineNumber, QVariant(1899));
        QCOMPARE(q.station.lines.line(1900).lineNumber, QVariant(1901));
        QCOMPARE(q.station.fields.shownItemNumber, 11900);
    }

    // A start-up that resumes a long order reads where its first screenful
    // of lines stands, the rest after the first paint (no turn of the event
    // loop reads it before): a scan that comes before lands on its line all
    // the same, the list whole around it.
    void scanBeforeTheRestIsRead() {
        testing::HostedStation q;
        q.folder.addSampleOrder();
        QVERIFY(addLines(q, 4711, 7, 2000));
        q.folder.exec("INSERT INTO UPC VALUES (555, 11900, 0, 4711)");
        q.station.deferUntilPainted();
        q.station.startUp(q.folder.path(), "1.0.0");
        QCOMPARE(q.state.orderNumber, 4711);
        QCoreApplication::sendPostedEvents();
        QVERIFY(q.station.lines.restPending());
        picking::LineModel full;
        QVERIFY(full.load(q.folder.dbPath(), picking::buildLineQuery(q.station.lineSelection())));
        QCOMPARE(q.station.lines.rowCount(), full.rowCount());
        QCOMPARE(q.station.fields.progress->lines.total, 2000);
        QCOMPARE(q.station.fields.progress->lines.confirmed, 2);
        q.state.userNumber = 7;
        q.prompt.records.clear();
        q.prompt.keypadAnswers.enqueue("1");
        q.station.scanEntry("555");
        QCOMPARE(q.prompt.transcript(), QStringList({"Quick Keyboard|Quantity (Ordered: 2)"}));
        QCOMPARE(q.station.lines.currentRow(), full.findLine(1900));
        QCOMPARE(q.station.lines.currentLine()->lineNumber, QVariant(1900));
        QCOMPARE(q.station.lines.currentLine()->quantityShipped, QVariant(1.0));
        for (int row = 0; row < full.rowCount(); ++row)
            QCOMPARE(q.station.lines.rowId(row), full.rowId(row));
        q.station.finishStartUp();
        QCOMPARE(q.station.lines.rowCount(), full.rowCount());
    }
};

QTEST_GUILESS_MAIN(TestStationScan)
#include "test_station_scan.moc"
