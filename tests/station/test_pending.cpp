// An order left in the store at start-up: resume, return or clear.

#include "station/pending_order.h"
#include "support/hosted_station.h"

#include <QDir>
#include <QtTest>

using namespace tarvo;
using testing::StationFolder;

namespace {

// Common stem of the order's file names. Claimed files add a user suffix to it, files back in the
// queue do not.
const QString base = "AAAAA.BBBB.CCCCCCCCCC.0001230101.DDDDDDDD.7";

// A hosted station that has not yet checked for a pending order. By default the store holds order
// 123, with its file pair both in the application folder and in the host's PND folder.
struct Pending : testing::HostedStation {
    explicit Pending(bool withOrder = true) {
        if (!withOrder)
            return;
        folder.exec("INSERT INTO Order_Header (Order_Number, Order_Date, FileCount, "
                    "FileCountTotal, PickArea, User_Number01, Bundles01, Order_Location) "
                    "VALUES (123, '2026-06-01', 1, 1, '7', 7, 3, '15')");
        folder.exec("INSERT INTO Order_Detail (Order_Number, Line_Number, Quantity_Ordered, "
                    "Quantity_Shipped, Confirmed, Sales_Category) VALUES (123, 1, 2, 1, 0, 2)");
        // Uses the paths in state as they are now, so a test that changes hostPath afterwards
        // leaves these files where they were put.
        for (const QString& dir : {state.appPath, state.hostPath + "PND/"})
            for (const char* ext : {".PND", ".IDX"})
                put(dir + base + "_USER00007" + ext);
    }
    int orders() const { return folder.scalar("SELECT count(*) FROM Order_Header").toInt(); }
};

} // namespace

class TestPending : public QObject {
    Q_OBJECT
private slots:
    // With an empty store the check asks nothing, and the order number stays at -1, the value for
    // no order.
    void noOrder() {
        Pending p(false);
        checkForPending(p.station);
        QVERIFY(p.prompt.records.isEmpty());
        QCOMPARE(p.state.orderNumber, -1);
        QVERIFY(!p.view.scanPanelVisible);
        QVERIFY(!p.view.infoEnabled);
    }

    // The choice, then the confirmation's answer: what stays and what shows.
    void outcomes_data() {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<int>("orderNumber");
        QTest::addColumn<QString>("lastTitle");
        // Resuming needs no confirmation, so one answer is enough and the choice itself is the
        // last prompt.
        QTest::newRow("resume") << QList<int>{0} << true << 123 << "Tarvo Application";
        // In the confirmation 0 goes ahead and 1 backs out, and backing out resumes the order
        // instead of asking again.
        QTest::newRow("return, then resume")
            << QList<int>{1, 1} << true << 123 << "RETURN ORDER TO HOST";
        QTest::newRow("return") << QList<int>{1, 0} << false << -1 << "RETURN ORDER TO HOST";
        QTest::newRow("clear") << QList<int>{2, 0} << false << -1 << "CLEAR CURRENT ORDER";
        QTest::newRow("clear, then resume")
            << QList<int>{2, 1} << true << 123 << "CLEAR CURRENT ORDER";
        // Closing the choice gives -1, which leads to the clear confirmation just like index 2.
        // The order is removed only because that is then answered with 0.
        QTest::newRow("closed without OK")
            << QList<int>{-1, 0} << false << -1 << "CLEAR CURRENT ORDER";
    }
    void outcomes() {
        QFETCH(QList<int>, answers);
        QFETCH(bool, kept);
        QFETCH(int, orderNumber);
        QFETCH(QString, lastTitle);
        Pending p;
        for (int answer : answers)
            p.prompt.choiceAnswers << answer;
        checkForPending(p.station);
        QCOMPARE(p.prompt.records[0].screen, QStringLiteral("orderPrompt"));
        QCOMPARE(p.prompt.records[0].entries,
                 QStringList({"Resume Order", "Return Order", "Clear Order"}));
        QCOMPARE(p.prompt.records.last().title, lastTitle);
        QCOMPARE(p.orders(), kept ? 1 : 0);
        QCOMPARE(p.state.orderNumber, orderNumber);
        // The location, bundle count and date come from the header row inserted by Pending, so a
        // resume has to read them back from the store.
        if (kept) {
            QVERIFY(p.view.calls.contains("enableDetails"));
            QCOMPARE(p.state.orderLocation, QStringLiteral("15"));
            QCOMPARE(p.state.bundleCount, Decimal(3));
            QCOMPARE(p.station.fields.currentOrderDate, QDate(2026, 6, 1));
        }
        const bool returned = answers == QList<int>{1, 0};
        // On the way back to OUT the user suffix is dropped and the .PND file becomes .ORD, while
        // .IDX keeps its extension.
        QCOMPARE(p.files("OUT"),
                 returned ? QStringList({base + ".IDX", base + ".ORD"}) : QStringList());
        QCOMPARE(p.files("PND").size(), returned ? 0 : 2); // a clear leaves the claim in PND
    }

    // A finalize stopped after its copy to RTN: the order is completed, says
    // so, and leaves the station without going back to the queue.
    void returnOfAFinalizedOrder() {
        Pending p;
        // A return file with the claim's own stem and suffix is what marks the order as finalized.
        // The answers are those of the plain "return" case, so this file alone changes the
        // outcome.
        p.put("RTN/" + base + "_USER00007.RTN");
        p.prompt.choiceAnswers << 1 << 0;
        checkForPending(p.station);
        QCOMPARE(p.prompt.transcript().last(),
                 "Return Order|This order was finalized: its return file is on the host. It "
                 "does not go back to the queue.\r\n\r\n" +
                     base + "_USER00007.PND");
        QCOMPARE(p.orders(), 0);
        QVERIFY(p.files("OUT").isEmpty());
        // The claim is removed here as in a normal return, though nothing reaches OUT.
        QVERIFY(p.files("PND").isEmpty());
    }

    void returnWithHostUnreachable() {
        Pending p;
        // Set after the constructor has placed the files, so only the check itself meets the
        // unreachable path.
        p.state.hostPath = "/no/such/host/";
        p.prompt.choiceAnswers << 1 << 0;
        checkForPending(p.station);
        QCOMPARE(p.prompt.transcript().last(),
                 QStringLiteral("Check Host Status|2 No such file or directory\r\n\r\nHOST is "
                                "unavailable at: \r\n\r\n/no/such/host/"));
        // The order survives the failed return and its number is set, but unlike after a resume
        // the details are not enabled.
        QCOMPARE(p.orders(), 1);
        QCOMPARE(p.state.orderNumber, 123);
        QVERIFY(!p.view.calls.contains("enableDetails"));
    }
};

QTEST_GUILESS_MAIN(TestPending)
#include "test_pending.moc"
