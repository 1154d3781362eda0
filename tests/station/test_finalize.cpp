// Completing an order: what each stop of the completion leaves behind.

#include "station/order_completion.h"
#include "support/hosted_station.h"

#include <QDir>
#include <QtTest>

using namespace tarvo;
using testing::StationFolder;

namespace {

const QString base = "AAAAA.BBBB.CCCCCCCCCC.0001230101.DDDDDDDD.7_USER00007";

struct Completion : testing::HostedStation {
    Completion() {
        state.orderNumber = 123;
        state.pickArea = "7";
        state.orderLocation = "15";
        state.bundleCount = 2;
        station.fields.currentOrderDate = QDate(2026, 6, 1);
        folder.exec("INSERT INTO Order_Header (Order_Number, PickArea, User_Number01, "
                    "Start_Time01, Finalized01) VALUES (123, '7', 7, '08:00:00', 0)");
        folder.exec("INSERT INTO Order_Detail (Order_Number, Line_Number, Quantity_Ordered, "
                    "Quantity_Shipped, Confirmed) VALUES (123, 1, 2, 2, 1)");
        for (const QString& dir : {state.appPath, state.hostPath + "PND/"})
            for (const char* ext : {".PND", ".IDX"})
                put(dir + base + ext, "123~CUSTOMER~\r\n");
    }
    bool has(const QString& path) const { return QFile::exists(path); }
    int headerRows() const { return folder.scalar("SELECT count(*) FROM Order_Header").toInt(); }
    bool stamped() const {
        return folder.scalar("SELECT Finalized01 FROM Order_Header").toInt() == 1;
    }
};

} // namespace

class TestFinalize : public QObject {
    Q_OBJECT
private slots:
    void completes() {
        Completion c;
        finalizeOrder(c.station);
        QCOMPARE(c.prompt.transcript(),
                 QStringList({"FINALIZE ORDER|OK to finalize order and return to host ?",
                              "Message|Order has been completed and returned to host"}));
        QFile rtn(c.state.hostPath + "RTN/" + base + ".RTN");
        QVERIFY(rtn.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = rtn.readAll().split('\n');
        QCOMPARE(lines.size(), 5); // header, one line, totals, location, and the end
        QCOMPARE(lines[0], QByteArray("123~CUSTOMER~\r"));
        QVERIFY(lines[2].startsWith("TTL123~7~2~1~2~080000~"));
        QVERIFY(lines[2].endsWith("~7~\r"));
        QCOMPARE(lines[3], QByteArray("LOC15\r"));
        QVERIFY(QDir(c.state.hostPath + "PND").isEmpty());
        QVERIFY(!c.has(c.state.appPath + base + ".PND"));
        QVERIFY(!c.has(c.state.appPath + base + ".RTN"));
        QCOMPARE(c.headerRows(), 0);
        QCOMPARE(c.state.orderNumber, -1);
        QVERIFY(c.view.calls.contains("disableDetails"));
    }

    // What each stop leaves: the return file in the program folder, the
    // header stamp, the return file on the host, the pending files on the
    // host and the store.
    void stops_data() {
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("lastTitle");
        QTest::addColumn<bool>("localReturn");
        QTest::addColumn<bool>("stampedHeader");
        QTest::addColumn<bool>("hostReturn");
        QTest::addColumn<bool>("hostPending");
        QTest::newRow("declined") << "declined"
                                  << "FINALIZE ORDER" << false << false << false << true;
        QTest::newRow("host unavailable") << "host"
                                          << "Check Host Status" << false << false << false << true;
        QTest::newRow("not found") << "notfound"
                                   << "Finalize Error" << false << false << false << true;
        QTest::newRow("copy failed") << "copy"
                                     << "Copy to Host" << true << true << false << true;
        QTest::newRow("delete on host failed") << "delete"
                                               << "Delete on Host" << true << true << true << true;
    }
    void stops() {
        QFETCH(QString, stop);
        QFETCH(QString, lastTitle);
        QFETCH(bool, localReturn);
        QFETCH(bool, stampedHeader);
        QFETCH(bool, hostReturn);
        QFETCH(bool, hostPending);
        Completion c;
        const QString host = c.state.hostPath;
        if (stop == "declined")
            c.prompt.choiceAnswers << 1;
        if (stop == "host")
            c.state.hostPath = "/no/such/host/";
        if (stop == "notfound")
            QFile::remove(c.state.appPath + base + ".PND");
        if (stop == "copy")
            QDir(c.state.hostPath + "RTN").removeRecursively();
        if (stop == "delete") { // a folder in the index file's place cannot be deleted
            QFile::remove(c.state.hostPath + "PND/" + base + ".IDX");
            QDir().mkpath(c.state.hostPath + "PND/" + base + ".IDX");
        }
        finalizeOrder(c.station);
        QCOMPARE(c.prompt.records.last().title, lastTitle);
        QCOMPARE(c.has(c.state.appPath + base + ".RTN"), localReturn);
        QCOMPARE(c.stamped(), stampedHeader);
        QCOMPARE(c.has(host + "RTN/" + base + ".RTN"), hostReturn);
        QCOMPARE(c.has(host + "PND/" + base + ".PND"), hostPending && stop != "delete");
        QCOMPARE(c.headerRows(), 1);
        QCOMPARE(c.state.orderNumber, 123);
        if (stop == "notfound")
            QCOMPARE(c.prompt.records.last().text,
                     QStringLiteral("Finalize: File not found (No '.PND' files).\r\n\r\nOrder: "
                                    "123  Date: 06/01/2026"));
    }

    // A finalize run again after one that stopped part way: what the host
    // already has is not asked for again. A claim that left PND without a
    // return file of this station is no longer this station's (another
    // station or the host took it): no return file is sent, which would be
    // a second one of the order part, and the order stays with a word to
    // the picker.
    void afterAStoppedFinalize_data() {
        QTest::addColumn<bool>("pendingLeft");
        QTest::addColumn<bool>("indexLeft");
        QTest::addColumn<bool>("returnThere");
        QTest::newRow("pending file deleted") << false << true << true;
        QTest::newRow("both deleted") << false << false << true;
        QTest::newRow("pending pair vanished") << false << false << false;
    }
    void afterAStoppedFinalize() {
        QFETCH(bool, pendingLeft);
        QFETCH(bool, indexLeft);
        QFETCH(bool, returnThere);
        Completion c;
        const QString pnd = c.state.hostPath + "PND/" + base;
        if (!pendingLeft)
            QFile::remove(pnd + ".PND");
        if (!indexLeft)
            QFile::remove(pnd + ".IDX");
        const QString rtn = c.state.hostPath + "RTN/" + base + ".RTN";
        if (returnThere)
            c.put(rtn, "earlier");
        finalizeOrder(c.station);
        QVERIFY(QDir(c.state.hostPath + "PND").isEmpty());
        QCOMPARE(c.has(rtn), returnThere);
        if (!returnThere) {
            QCOMPARE(c.headerRows(), 1);
            QCOMPARE(c.prompt.records.last().title, QStringLiteral("Finalize Error"));
            QVERIFY(c.prompt.records.last().text.startsWith(
                "This order's claim is no longer in the host's PND folder"));
            return;
        }
        QCOMPARE(c.headerRows(), 0);
        QVERIFY(!c.has(c.state.appPath + base + ".PND"));
    }

    // The pending file of an area that only starts with the same characters
    // is not this order's.
    void pendingFileOfAnotherArea() {
        Completion c;
        c.state.pickArea = "1";
        c.folder.exec("UPDATE Order_Header SET PickArea='1'");
        finalizeOrder(c.station);
        QCOMPARE(c.prompt.records.last().title, QStringLiteral("Finalize Error"));
    }
};

QTEST_GUILESS_MAIN(TestFinalize)
#include "test_finalize.moc"
