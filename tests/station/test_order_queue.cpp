// The order queue on the main screen's logic: listing, preview with its
// traffic light, search, and the claim with its import.

#include "host/codepage.h"
#include "host/host_files.h"
#include "picking/line_model.h"
#include "station/order_completion.h"
#include "station/order_queue.h"
#include "store/order_lines.h"
#include "support/byte_names.h"
#include "support/hosted_station.h"

#include <QDir>
#include <QtTest>

using namespace tarvo;
using testing::StationFolder;

namespace {

// Keeps the latest call of each kind for the tests to read. Hiding clears only the flag: lines,
// preview and light keep their old values, so a test that cares whether something is on screen
// must check queueShown or previewVisible.
struct FakeQueueView : QueueView {
    QStringList lines;
    bool queueShown = false;
    std::array<QString, 8> preview;
    // Empty until a preview has been shown, so a light that was never set cannot pass for red or
    // green.
    std::optional<PreviewLight> light;
    bool acceptEnabled = false;
    bool previewVisible = false;
    void showQueue(const QStringList& l) override {
        lines = l;
        queueShown = true;
    }
    void hideQueue() override { queueShown = false; }
    void showPreview(const std::array<QString, 8>& p, PreviewLight l, bool accept) override {
        preview = p;
        light = l;
        acceptEnabled = accept;
        previewVisible = true;
    }
    void hidePreview() override { previewVisible = false; }
    bool previewShown() const override { return previewVisible; }
};

// The line has no line end, so that each test can add the one it needs. It names order 000123, so
// a file queued under another number is still listed but refused at its preview.
const QByteArray customer =
    "000123~C77~SMITH & SONS~22 MAIN ST~ASHVILLE~OH~43103~07~03~06/01/2026~SOUTH~OH~~ASHVILLE~";
// One line for item 1001 in order 123. The fifth field is the sales category (2) and the
// thirteenth the quantity ordered (4); the checks on imported rows and totals rest on these two.
const QByteArray orderLine = "123~1~A~A-01~2~P~1001~SODA~1L~6~1~2~4~~0~0~0~12~";

// Order, part and parts run together as ten digits: orderName(123, 1, 2) gives
// AAAAA.BBBB.CCCCCCCCCC.0001230102.DDDDDDDD.7.ORD. The order number thus stands at characters 23
// to 28, the place the refusal message names.
QString orderName(int order, int part, int parts, const QString& area = "7") {
    return QStringLiteral("AAAAA.BBBB.CCCCCCCCCC.%1%2%3.DDDDDDDD.%4.ORD")
        .arg(order, 6, 10, QChar('0'))
        .arg(part, 2, 10, QChar('0'))
        .arg(parts, 2, 10, QChar('0'))
        .arg(area);
}

struct Queue : testing::HostedStation {
    FakeQueueView queueView;
    // Built from queueView, so that member has to stay declared above this one: members are
    // constructed in the order of their declaration.
    OrderQueue queue{station, queueView};

    // An order is a pair, so an index file is written even when it is empty. chopped(4) takes off
    // ".ORD" to get the common base, which means the name passed in must end in a suffix of four
    // characters.
    void queueOrder(const QString& name,
                    const QByteArray& orderFile = customer + "\r\n" + orderLine + "\r\n",
                    const QByteArray& index = "") {
        put("OUT/" + name, orderFile);
        put("OUT/" + name.chopped(4) + ".IDX", index);
    }
};

} // namespace

class TestOrderQueue : public QObject {
    Q_OBJECT
private slots:
    void emptyQueue() {
        Queue q;
        q.queue.listOrders();
        QCOMPARE(q.prompt.records.size(), 1);
        QCOMPARE(q.prompt.records[0].title, QStringLiteral("GET ORDER"));
        QCOMPARE(q.prompt.records[0].text, QStringLiteral("THERE ARE NO FILES TO PROCESS."));
        // The detail names the folder that was searched, so a picker can see when the station
        // looks in the wrong place.
        QCOMPARE(q.prompt.records[0].detail, "Data Path: " + q.state.hostPath);
        QVERIFY(!q.queueView.queueShown);
    }

    void previewOfTheFirstEntry() {
        Queue q;
        // Part 1 of 2: the part count in the preview and in the state comes from the file name,
        // since the customer line does not hold it.
        q.queueOrder(orderName(123, 1, 2));
        q.queue.listOrders();
        QCOMPARE(q.queueView.lines, QStringList({"AAAAA:CCCCCCCCCC:000123:7"}));
        QVERIFY(q.queueView.queueShown);
        QCOMPARE(q.queueView.preview[0], QStringLiteral("Order 000123 06/01/2026 7 (1 of 2)"));
        QCOMPARE(q.queueView.preview[1], QStringLiteral("SMITH & SONS"));
        QCOMPARE(q.queueView.preview[3], QStringLiteral("ASHVILLE OH 43103"));
        QCOMPARE(q.queueView.preview[4], QStringLiteral("Route: 07 SOUTH"));
        QCOMPARE(q.queueView.preview[5], QStringLiteral("Stop Number: 03"));
        QCOMPARE(q.queueView.preview[6], QStringLiteral("TAX JURISDICTION: OH| City:ASHVILLE"));
        // Pick area and part count are already in the state at the preview, before anything is
        // claimed.
        QCOMPARE(q.state.pickArea, QStringLiteral("7"));
        QCOMPARE(q.state.orderPartCount, 2);
        QVERIFY(!q.view.getOrderEnabled);
    }

    // Part, parts, the part whose return file is in RTN (0: none), and
    // whether the part may be claimed.
    void trafficLight_data() {
        // Part 1 is always free. A later part needs the one directly before it in RTN: for part 3
        // the return of part 1 is not enough, that of part 2 is.
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("returned");
        QTest::addColumn<bool>("claimable");
        QTest::newRow("1 of 3") << 1 << 0 << true;
        QTest::newRow("2 of 3, nothing back") << 2 << 0 << false;
        QTest::newRow("2 of 3, part 1 back") << 2 << 1 << true;
        QTest::newRow("3 of 3, part 1 back") << 3 << 1 << false;
        QTest::newRow("3 of 3, part 2 back") << 3 << 2 << true;
    }
    void trafficLight() {
        QFETCH(int, part);
        QFETCH(int, returned);
        QFETCH(bool, claimable);
        Queue q;
        q.queueOrder(orderName(123, part, 3));
        // The return comes from user 1, not from this station's user, and its content is a mere
        // "x": the name of the file is enough to free the next part.
        if (returned)
            q.put("RTN/" + orderName(123, returned, 3).chopped(4) + "_USER00001.RTN", "x");
        q.queue.listOrders();
        QCOMPARE(q.queueView.light,
                 std::make_optional(claimable ? PreviewLight::Green : PreviewLight::Red));
        // The light and the accept button must agree, so that a red order cannot be accepted from
        // the preview.
        QCOMPARE(q.queueView.acceptEnabled, claimable);
    }

    void search() {
        Queue q;
        q.queueOrder(orderName(123, 1, 1));
        q.queueOrder(orderName(456, 1, 1));
        // Each search below takes one answer: ESC gives up, 456 finds one order, 777 finds none,
        // and an empty entry lists everything. Typed numbers are padded to the six digits of the
        // file name, so 456 looks for 000456.
        q.prompt.keypadAnswers << "ESC"
                               << "456"
                               << "777"
                               << "";
        q.queue.search();
        QVERIFY(q.prompt.records.size() == 1 && !q.queueView.queueShown);
        QCOMPARE(q.prompt.records[0].text, QStringLiteral("Order Number")); // the keypad's caption
        q.queue.search();
        QCOMPARE(q.queueView.lines, QStringList({"AAAAA:CCCCCCCCCC:000456:7"}));
        q.queue.search();
        QCOMPARE(q.prompt.records.last().text,
                 QStringLiteral("THERE ARE NO FILES TO PROCESS.\r\n\r\nSearch= 000777"));
        // A search without a match falls back to the full list after its message, so the picker is
        // not left with an empty queue.
        QCOMPARE(q.queueView.lines.size(), 2); // then the whole queue
        q.queue.search();                      // OK with nothing typed
        QCOMPARE(q.queueView.lines.size(), 2);
        // Four keypads and the one message for 777 make five.
        QCOMPARE(q.prompt.records.size(), 5);
    }

    void nameThatDoesNotFollowTheNaming() {
        Queue q;
        // The content is the usual valid order, so only the name can be the cause of the refusal.
        q.queueOrder("SHORT.ORD");
        q.queue.listOrders();
        QCOMPARE(q.queueView.lines.size(), 1);
        QVERIFY(!q.queueView.acceptEnabled);
        QVERIFY(q.queue.selectedOrderFile().isEmpty());
        q.queue.accept(); // nothing to claim
        // Both files of the pair are still in OUT.
        QCOMPARE(q.files(q.state.hostPath + "OUT").size(), 2);
    }

    // A pair that would be picked and then never found again to finalize is
    // refused at its preview: the reason shows, nothing moves.
    void refusedBeforeAnythingMoves_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        // The first two rows break the name and the third the match between name and content:
        // orderName(124, 1, 1) is queued with the default customer line, which says 000123.
        QTest::newRow("semicolon in a key")
            << "AA;AA.BBBB.CCCCCCCCCC.0001230101.DDDDDDDD.7.ORD"
            << "This file name holds a \";\", which the host folder's file patterns cannot "
               "name: it cannot be claimed.";
        QTest::newRow("letters for the order number")
            << "AAAAA.BBBB.CCCCCCCCCC.00012A0101.DDDDDDDD.7.ORD"
            << "Characters 23 to 28 of this file name are not an order number: it cannot be "
               "claimed.";
        QTest::newRow("another order number inside")
            << orderName(124, 1, 1)
            << "The order number in this file (123) is not the one in its name (000124): it "
               "cannot be claimed.";
    }
    void refusedBeforeAnythingMoves() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        Queue q;
        q.queueOrder(name);
        q.queue.listOrders();
        // The reason takes the place in the preview where the customer's name stands otherwise.
        QCOMPARE(q.queueView.preview[1], reason);
        QVERIFY(!q.queueView.acceptEnabled);
        // accept() is called although the button is disabled: the refusal has to hold in the
        // queue's logic and not only on the screen. The checks after it look in OUT and in the
        // station's own folder.
        q.queue.accept();
        QCOMPARE(q.files(q.state.hostPath + "OUT"), QStringList({name.chopped(4) + ".IDX", name}));
        QCOMPARE(q.files(q.state.appPath).filter(".PND"), QStringList());
    }

    // A listed order file that cannot be opened (here a name whose bytes do
    // not round-trip) is said once; the next order can still be claimed.
    // A name with a byte the host's code page leaves undefined is refused
    // with that reason; the other orders can still be chosen.
    void refusedFileNameLeavesTheRest() {
        Queue q;
        q.queueOrder(orderName(123, 1, 1));
        // Declared after q and so destroyed before it, while q's host folder still exists.
        const testing::ByteNamesCleanup cleanup{q.hostDir.path()};
        // Byte 0x81 has no character in Windows-1252. The order number 000122 sorts before 000123,
        // so this file is the first entry and the one previewed when the list opens.
        QVERIFY(testing::putByName(q.state.hostPath + "OUT",
                                   "AAAAA.BBBB.CCCCCCCCCC.0001220101.DDDDDDDD.\x81.ORD", {}));
        q.queue.listOrders();
        QCOMPARE(q.queueView.lines.size(), 2);
        QCOMPARE(q.prompt.records.size(), 0);
        QCOMPARE(
            q.queueView.preview[1],
            QStringLiteral("The file name AAAAA.BBBB.CCCCCCCCCC.0001220101.DDDDDDDD.\u0081.ORD "
                           "holds a byte that is no character of the host's code page "
                           "(Windows-1252): it cannot be claimed."));
        QVERIFY(!q.queueView.acceptEnabled);
        // Entries are counted from 0, so this chooses the good order 000123.
        q.queue.showOrderDetail(1);
        QVERIFY(q.queueView.acceptEnabled);
        q.queue.accept();
        QCOMPARE(q.state.orderNumber, 123);
    }

    // Hosts end lines with CR LF, a lone LF or a lone CR: each file imports
    // with its order line and codes.
    void claimAndImport_data() {
        // The end of line varies in both files of the pair, and the results must not differ
        // between the rows.
        QTest::addColumn<QByteArray>("end");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CR") << QByteArray("\r");
    }
    void claimAndImport() {
        QFETCH(QByteArray, end);
        Queue q;
        const QString name = orderName(123, 1, 1);
        // The TTL line is a totals line and must not become an order line: the count of one in
        // Order_Detail below would be two otherwise.
        q.queueOrder(name, customer + end + orderLine + end + "TTL123~0~0~1~0~~~7~" + end,
                     "0012345678905~1001~1~123~~" + end + "0012345678912~1001~1~123~~" + end);
        q.queue.listOrders();
        q.queue.accept();
        // A claim renames the pair with the user number on five digits, so user 7 gives
        // _USER00007. Both files move from OUT to PND, and the order file is also copied to the
        // station's own folder.
        const QString base = name.chopped(4) + "_USER00007";
        QCOMPARE(q.files(q.state.hostPath + "OUT"), QStringList());
        QCOMPARE(q.files(q.state.hostPath + "PND"), QStringList({base + ".IDX", base + ".PND"}));
        QVERIFY(QFile::exists(q.state.appPath + base + ".PND"));
        QCOMPARE(q.state.orderNumber, 123);
        QCOMPARE(q.folder.scalar("SELECT count(*) FROM Order_Detail").toInt(), 1);
        QCOMPARE(q.folder.scalar("SELECT Quantity_Ordered FROM Order_Detail").toInt(), 4);
        QCOMPARE(q.folder.scalar("SELECT count(*) FROM UPC").toInt(), 2);
        QCOMPARE(q.folder.scalar("SELECT C_Number FROM Order_Header"), QVariant("C77"));
        QCOMPARE(q.folder.scalar("SELECT PickArea FROM Order_Header"), QVariant("7"));
        QVERIFY(q.view.calls.contains("enableDetails"));
        QVERIFY(!q.queueView.queueShown);
    }

    // A long order claimed on a screen shows its first lines at once, and
    // the list reads where the rest stand as the screen idles: a scan
    // before, between or after those turns lands on its line, and the list
    // and its progress are those of the whole order. The list's sort is not
    // the order of the file.
    void longOrderShownBeforeItsRest_data() {
        // The number of times the list gets to read on before the scan. With 0 the scan comes
        // while the rest of the order is still unread.
        QTest::addColumn<int>("turns");
        QTest::newRow("scanned at once") << 0;
        QTest::newRow("scanned after one turn") << 1;
        QTest::newRow("scanned once read through") << 20;
    }
    void longOrderShownBeforeItsRest() {
        QFETCH(int, turns);
        Queue q;
        const int lines = 5000;
        QByteArray orderFile = customer + "\r\n";
        for (int line = 1; line <= lines; ++line)
            orderFile += QStringLiteral("123~%1~A~A-%2~2~P~%3~SODA~1L~6~1~2~4~~0~0~0~12~\r\n")
                             .arg(line)
                             .arg(lines - line, 5, 10, QChar('0'))
                             .arg(10000 + line)
                             .toLatin1();
        q.queueOrder(orderName(123, 1, 1), orderFile, "0012345678905~10007~1~123~~\r\n");
        // Must come before accept(), which loads the list; without it the order would be read in
        // one go and the turns below would test nothing.
        q.station.deferUntilPainted();
        q.queue.listOrders();
        q.queue.accept();
        QCOMPARE(q.state.orderNumber, 123);
        const auto ordered =
            store::sumLineQuantities(**q.station.database(), 123, store::LineQuantity::Ordered);
        // 5000 lines of 4 pieces each, all in category 2. The totals have to be complete already,
        // before the list has read the rest of its rows.
        QCOMPARE(q.station.fields.pieces.categoryPieces[2].toString(), QString("20000"));
        for (int slot = 0; slot <= 12; ++slot)
            QCOMPARE(q.station.fields.pieces.categoryPieces[slot].toString(),
                     ordered->categoryPieces[slot].toString());
        QCOMPARE(q.station.fields.pieces.otherPieces.toString(), ordered->otherPieces.toString());
        // No event loop runs in this test, so the list reads on only when its posted events are
        // delivered here.
        for (int turn = 0; turn < turns; ++turn)
            QCoreApplication::sendPostedEvents(&q.station.lines);
        picking::LineModel full;
        QVERIFY(full.load(q.folder.dbPath(), picking::buildLineQuery(q.station.lineSelection())));
        QCOMPARE(full.rowCount(), lines);
        QCOMPARE(q.station.lines.rowCount(), lines);
        QCOMPARE(q.station.fields.progress->lines.total, lines);
        QCOMPARE(q.station.fields.progress->lines.confirmed, 0);
        q.prompt.records.clear();
        q.station.scanEntry("0012345678905");
        QCOMPARE(q.station.lines.currentRow(), full.findLine(7));
        QCOMPARE(q.station.lines.currentRow(), lines - 7);
        QCOMPARE(q.station.lines.currentLine()->lineNumber, QVariant(7));
        // The answer is that line's own: its pack is ordered in units.
        QCOMPARE(q.prompt.transcript(),
                 QStringList({"Tarvo Exception|** PACK UPC **\r\nQty Ordered: 4\r\nIS NOT\r\n"
                              "Ordered In Units (U)"}));
        for (int row = 0; row < full.rowCount(); ++row)
            QCOMPARE(q.station.lines.rowId(row), full.rowId(row));
    }

    // A refused import leaves no row and puts the pair back in the queue
    // under its own name; the picker reads why.
    void failedImportPutsThePairBack_data() {
        // The four files fail for different reasons: one has text in a number field, one is empty,
        // and two hold no order line. The LF row makes sure that a totals line is not taken for an
        // order line.
        QTest::addColumn<QByteArray>("order");
        QTest::addColumn<QString>("why");
        const QString name = orderName(123, 1, 1);
        QTest::newRow("text in a number field")
            << customer + "\r\n123~1~A~A-01~TWO~P~1001~SODA~~~~~4~~0~0~0~\r\n"
            << "Type mismatch in Sales_Category \"TWO\" (order file line 2)";
        QTest::newRow("empty file") << QByteArray() << "The order file " + name + " is empty.";
        QTest::newRow("only the customer line")
            << customer + "\r\n"
            << "The order file " + name + " holds no order lines.";
        QTest::newRow("customer and totals lines, LF ends")
            << customer + "\nTTL123~0~0~0~0~~~7~\n"
            << "The order file " + name + " holds no order lines.";
    }
    // The import starts only after the claim has moved the pair to PND, so a failure has to undo
    // the move as well as the rows. The files must be back in OUT without the _USER suffix, where
    // any station can find them again.
    void failedImportPutsThePairBack() {
        QFETCH(QByteArray, order);
        QFETCH(QString, why);
        Queue q;
        const QString name = orderName(123, 1, 1);
        q.queueOrder(name, order);
        q.queue.listOrders();
        q.queue.accept();
        QCOMPARE(q.prompt.records.last().text, "File Loading Order File\r\n\r\n" + why);
        QVERIFY(q.prompt.records.last().title.startsWith("Load Order "));
        QCOMPARE(q.files(q.state.hostPath + "OUT"), QStringList({name.chopped(4) + ".IDX", name}));
        QCOMPARE(q.files(q.state.hostPath + "PND"), QStringList());
        QCOMPARE(q.files(q.state.hostPath + "RTN"), QStringList());
        QCOMPARE(q.folder.scalar("SELECT count(*) FROM Order_Header").toInt(), 0);
        QCOMPARE(q.folder.scalar("SELECT count(*) FROM Order_Detail").toInt(), 0);
        // After a failed import the state holds -1, the value for no order in hand.
        QCOMPARE(q.state.orderNumber, -1);
        QVERIFY(q.view.calls.last() == "disableDetails");
    }

    // A pair the host queued under a name in its code page ("Ü" as the one
    // byte 0xDC) is listed, claimed, picked and finalized under names of the
    // same bytes, the return file included.
    void codePageNameFromClaimToReturn() {
        Queue q;
        // The hex escape ends at H, which is no hex digit. With a letter from A to F after it the
        // compiler would read a longer escape and not the single byte 0xDC.
        const QByteArray base = "AAAAA.BBBB.CCCCCCCCCC.0001230101.DDDDDDDD.K\xDCHL";
        const testing::ByteNamesCleanup cleanup{q.hostDir.path()};
        // Lists the names as raw bytes, because a decoded name could hide that the station had
        // written Ü in another encoding, where the host would not recognise it.
        const auto raw = [&](const char* folder) {
            return testing::namesByBytes(q.state.hostPath + folder);
        };
        const auto putRaw = [&](const QByteArray& name, const QByteArray& bytes) {
            QVERIFY(testing::putByName(q.state.hostPath + "OUT", name, bytes));
        };
        putRaw(base + ".ORD", customer + "\r\n123~1~A~A-01~2~P~1001~SODA~1L~6~1~2~4~~0~0~0~12~\r\n"
                                         "TTL123~0~0~1~0~~~7~\r\n");
        putRaw(base + ".IDX", "0012345678905~1001~1~123~~\r\n");
        q.queue.listOrders();
        QCOMPARE(q.queueView.lines.size(), 1);
        QCOMPARE(q.queueView.preview[0], QStringLiteral("Order 000123 06/01/2026 KÜHL (1 of 1)"));
        QVERIFY(q.queueView.acceptEnabled);
        q.queue.accept();
        QCOMPARE(q.state.orderNumber, 123);
        // Inside the station the area is ordinary text; only the file names have to go back to the
        // host's bytes.
        QCOMPARE(q.folder.scalar("SELECT PickArea FROM Order_Header"), QVariant("KÜHL"));
        QCOMPARE(raw("OUT"), QList<QByteArray>());
        QCOMPARE(raw("PND"), QList<QByteArray>({base + "_USER00007.IDX", base + "_USER00007.PND"}));

        // Stands in for the picking: each line is shipped in full and confirmed, so the order is
        // complete when it is finalized.
        q.folder.exec("UPDATE Order_Detail SET Quantity_Shipped = Quantity_Ordered, Confirmed = 1");
        q.prompt.records.clear();
        finalizeOrder(q.station);
        QCOMPARE(q.prompt.transcript().last(),
                 QStringLiteral("Message|Order has been completed and returned to host"));
        QCOMPARE(raw("PND"), QList<QByteArray>());
        QCOMPARE(raw("RTN"), QList<QByteArray>{base + "_USER00007.RTN"});
        // The decoded name must also lead back to the file on disk. A failed read turns into an
        // empty array, which fails the check rather than ending the test run.
        QVERIFY(host::readFile(q.state.hostPath + "RTN/" + host::decodeFileName(base) +
                               "_USER00007.RTN")
                    .valueOr({})
                    .startsWith(customer + "\r\n"));
    }

    void takenByAnotherStation() {
        Queue q;
        const QString name = orderName(123, 1, 1);
        q.queueOrder(name);
        q.queue.listOrders();
        // Only the .ORD file goes, and only after the listing, so the station still shows an order
        // that it can no longer claim. The .IDX file left behind is not listed as an order, hence
        // the message about an empty queue at the end.
        QFile::remove(q.state.hostPath + "OUT/" + name); // another station was faster
        q.queue.accept();
        QCOMPARE(q.prompt.records[0].text,
                 QStringLiteral("This order was taken by another station."));
        QCOMPARE(q.prompt.records.last().text, QStringLiteral("THERE ARE NO FILES TO PROCESS."));
        QCOMPARE(q.state.orderNumber, 0);
    }
};

// Needs no display: the screen is replaced by FakeQueueView and by the view and prompt that come
// with the station fixture.
QTEST_GUILESS_MAIN(TestOrderQueue)
#include "test_order_queue.moc"
