// The station's log: a road of an order and a failed claim leave their
// lines in tarvo.log, and no password or hash ever reaches it; a held order
// is named with its part, and an order the queue shows but cannot offer is
// said.

#include "core/station_log.h"
#include "station/finalize_flow.h"
#include "station/options.h"
#include "station/order_completion.h"
#include "station/order_queue.h"
#include "station/pending_order.h"
#include "store/schema.h"
#include "store/users.h"
#include "support/byte_names.h"
#include "support/hosted_station.h"

#include <QRegularExpression>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

using namespace tarvo;

namespace {

// Runs sign-on, queue, scan, finalize and pending-order flows with the station log open, then
// reads tarvo.log back from the program folder and compares its lines. The log has to be opened
// before the flow under test, or its lines are not there to find. logLines returns the file's
// lines and expectLines looks for patterns among them in order, letting unrelated lines stand
// between. QuietQueueView takes the place of the queue screen and remembers only whether a preview
// is up, which is what it reports back to the queue.
struct QuietQueueView : QueueView {
    bool previewVisible = false;
    void showQueue(const QStringList&) override {}
    void hideQueue() override {}
    void showPreview(const std::array<QString, 8>&, PreviewLight, bool) override {
        previewVisible = true;
    }
    void hidePreview() override { previewVisible = false; }
    bool previewShown() const override { return previewVisible; }
};

// Characters 23 to 28 are the order number, followed by two digits for the part and two for the
// number of parts: 0001230101 is order 123, part 1 of 1. The 7 before the extension is the pick
// area.
const QString orderName = "WHS01.1000.BATCH00000.0001230101.20261215.7.ORD";
const QString otherName = "WHS01.1000.BATCH00000.0001240101.20261215.8.ORD";

QStringList logLines(const QString& folder) {
    QFile file(folder + "tarvo.log");
    // A log that was never written gives no lines, so the first expected pattern then fails.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Fails unless each pattern matches a line after the time and host name, in
// this order, among the others.
void expectLines(const QStringList& lines, const QStringList& expected) {
    qsizetype at = 0;
    for (const QString& want : expected) {
        // Each expected text is a regular expression, so literal dots and brackets in it need a
        // backslash. It is tied to the start of the message but not to its end.
        const QRegularExpression pattern(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \S+ )" + want);
        // The position only moves forward, so a line that comes earlier than the one matched
        // before it does not count.
        while (at < lines.size() && !pattern.match(lines[at]).hasMatch())
            ++at;
        QVERIFY2(at < lines.size(), qPrintable(want + "\nin\n" + lines.join('\n')));
    }
}

} // namespace

class TestStationLog : public QObject {
    Q_OBJECT
private slots:
    void roadOfAnOrder() {
        testing::HostedStation s;
        // A real hash is needed for the sign-on to succeed, and it is kept to check later that the
        // log does not contain it.
        const QString hash = *store::hashPassword("s3cret-pw");
        s.folder.exec("INSERT INTO Users (UserID, UserName, UserPassword, UserNumber) "
                      "VALUES (?, ?, ?, ?)",
                      {"PAT", "PAT LEE", hash, 7});
        s.put("OUT/" + orderName,
              "000123~C77~SMITH & SONS~22 MAIN ST~ASHVILLE~OH~43103~07~03~06/01/2026~SOUTH~OH~~~"
              "\r\n123~1~A~A-01~2~P~1001~SODA~1L~6~1~2~1~~0~0~0~12~\r\nTTL123~0~0~1~0~~~7~\r\n");
        // The index ties the code to item 1001 of the order. It has leading zeros here while the
        // scan below comes without them, and the two must still meet.
        s.put("OUT/" + orderName.chopped(4) + ".IDX", "0012345678905~1001~0~123~~\r\n");
        s.put("OUT/" + otherName, "000124~C78~GONE~\r\n");
        s.put("OUT/" + otherName.chopped(4) + ".IDX");
        {
            // This test does not call startUp, so it runs the check of the option table itself.
            // The inner block ends this database handle before the station begins to work.
            auto db = s.folder.db();
            QVERIFY(store::optionTableCheck(db));
        }
        log::openStationLog(s.state.appPath);

        options::OptionsMenu menu(s.station);
        menu.openSignOn();
        // The refused attempt comes first, so that a mistyped password is also among the texts the
        // log must not hold.
        menu.signOn(1, "wrong-pw");
        menu.signOn(1, "s3cret-pw");
        QuietQueueView queueView;
        OrderQueue queue(s.station, queueView);
        queue.listOrders();
        queue.accept();
        QCOMPARE(s.state.orderNumber, 123);
        s.station.scanEntry("12345678905");
        // The answer has to be queued beforehand, because the finalize asks for it within the
        // call.
        s.prompt.finalActions << "complete";
        cmdfinalize_Click(s.station);
        QCOMPARE(s.state.orderNumber, -1);

        queue.listOrders(); // the other order, taken away before the claim
        // Removed after the listing, so the queue still offers the file and only the claim finds
        // it gone.
        QFile::remove(s.state.hostPath + "OUT/" + otherName);
        queue.accept();

        const QStringList lines = logLines(s.state.appPath);
        // The count of 2 belongs to the first listing, when both order files were present. The
        // claimed file's name ends in _USER00007, which is user number 7 in five digits.
        const QStringList expected = {
            R"(station sign-on: user id "PAT" refused)",
            R"(station sign-on: user 7 PAT LEE signed on)",
            R"(host host check: .* reachable)",
            R"(host listing: 2 order parts for section ALL)",
            R"(host claim order 123 part 1/1 area 7: WHS01\S+7\.ORD claimed)",
            R"(picking import order 123 part 1/1 area 7: \S+_USER00007\.PND stored)",
            R"(prompt finalize order 123 .*message "Message": Order has been completed)",
            R"(host finalize order 123 part 1/1 area 7: \S+_USER00007\.RTN in RTN, completed)",
            R"(host claim order 124 .*8\.ORD taken by another station)",
            R"(prompt claim: message "GET ORDER": This order was taken by another station\.)",
        };
        expectLines(lines, expected);
        // A failed QVERIFY2 in expectLines leaves only that function, so the test has to ask for
        // the failure and stop by itself.
        if (QTest::currentTestFailed())
            return;
        const QString all = lines.join('\n');
        QVERIFY(!all.contains("s3cret-pw"));
        QVERIFY(!all.contains("wrong-pw"));
        QVERIFY(!all.contains(hash));
    }

    // An order held at start-up is named with its part and area, as its
    // claim was, in the choice and in every line after it.
    void heldOrderNamedWithItsPart_data() {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("then"); // "scan", "finalize" or nothing
        QTest::addColumn<QStringList>("expected");
        const QString order = "order 123 part 1/2 area 7";
        QTest::newRow("resume, then a scan")
            << QList<int>{0} << "scan"
            << QStringList{"station pending " + order + ": Resume Order chosen",
                           "picking scan " + order + R"(: code "99999": Entered UPC)"};
        // Answer 1 chooses the return, and the 0 after it answers a second choice that follows.
        QTest::newRow("return") << QList<int>{1, 0} << ""
                                << QStringList{"station pending " + order + ": Return Order chosen",
                                               "host release " + order +
                                                   R"(: \S+ back in the queue)"};
        QTest::newRow("resume, then a finalize without the claimed file")
            << QList<int>{0} << "finalize"
            << QStringList{"station pending " + order + ": Resume Order chosen",
                           "host finalize " + order +
                               R"(: no claimed order file \(\.PND\) in the program folder: )"
                               "not returned"};
    }
    void heldOrderNamedWithItsPart() {
        QFETCH(QList<int>, answers);
        QFETCH(QString, then);
        QFETCH(QStringList, expected);
        testing::HostedStation s;
        // File count 1 of 2 and pick area 7 match the "part 1/2 area 7" expected in each line. No
        // claim runs in this test, so the flow has to find these again from what is stored.
        s.folder.exec("INSERT INTO Order_Header (Order_Number, Order_Date, FileCount, "
                      "FileCountTotal, PickArea, User_Number01, Bundles01) "
                      "VALUES (123, '2026-06-01', 1, 2, '7', 7, 0)");
        s.folder.exec("INSERT INTO Order_Detail (Order_Number, Line_Number, Quantity_Ordered, "
                      "Quantity_Shipped, Confirmed, Sales_Category) VALUES (123, 1, 2, 0, 0, 2)");
        const QString base = "AAAAA.BBBB.CCCCCCCCCC.0001230102.DDDDDDDD.7_USER00007";
        // A claimed order has its file pair both in the program folder and in the host's PND
        // folder, so both are laid out as a claim would have left them.
        for (const QString& dir : {s.state.appPath, s.state.hostPath + "PND/"})
            for (const char* ext : {".PND", ".IDX"})
                s.put(dir + base + ext);
        log::openStationLog(s.state.appPath);
        s.prompt.choiceAnswers.append(answers);

        checkForPending(s.station);
        if (then == u"scan")
            s.station.scanEntry("99999");
        if (then == u"finalize") {
            // Only the program folder's copy goes. The one in the host's PND folder stays, and the
            // finalize must still report that nothing was returned.
            QFile::remove(s.state.appPath + base + ".PND");
            finalizeOrder(s.station);
        }
        expectLines(logLines(s.state.appPath), expected);
    }

    // A listed order file that cannot be offered for a claim leaves a line
    // with its name and the reason the preview shows.
    void unofferedOrderFileSaid_data() {
        QTest::addColumn<QByteArray>("name"); // as the file system holds it
        QTest::addColumn<QString>("said");
        // The name says 000124, while the customer line written below says 000123. The log line
        // goes by the number in the name.
        QTest::newRow("order number not the name's")
            << QByteArray("AAAAA.BBBB.CCCCCCCCCC.0001240101.DDDDDDDD.7.ORD")
            << " host preview order 124 part 1/1 area 7: "
               "AAAAA.BBBB.CCCCCCCCCC.0001240101.DDDDDDDD.7.ORD cannot be claimed: The order "
               "number in this file (123) is not the one in its name (000124): it cannot be "
               "claimed.";
        // With a letter among the six digits no order can be named, so the line has no order, part
        // or area, only the file name.
        QTest::newRow("letters for the order number")
            << QByteArray("AAAAA.BBBB.CCCCCCCCCC.00012A0101.DDDDDDDD.7.ORD")
            << " host preview: AAAAA.BBBB.CCCCCCCCCC.00012A0101.DDDDDDDD.7.ORD cannot be "
               "claimed: Characters 23 to 28 of this file name are not an order number: it "
               "cannot be claimed.";
        // Byte 0x81 has no character in Windows-1252. The log writes it as the four characters
        // \x81, so the line stays readable text.
        QTest::newRow("name outside the code page")
            << QByteArray("AAAAA.BBBB.CCCCCCCCCC.0001220101.DDDDDDDD.\x81.ORD")
            << " cannot be claimed: The file name "
               "AAAAA.BBBB.CCCCCCCCCC.0001220101.DDDDDDDD.\\x81.ORD "
               "holds a byte that is no character of the host's code page (Windows-1252): it "
               "cannot be claimed.";
    }
    void unofferedOrderFileSaid() {
        QFETCH(QByteArray, name);
        QFETCH(QString, said);
        testing::HostedStation s;
        // Declared after the station, so it is destroyed first and does its work while the host
        // folder still exists.
        const testing::ByteNamesCleanup cleanup{s.hostDir.path()};
        // Written by its bytes: a name that is not UTF-8 stays as it is.
        const QByteArray path = QFile::encodeName(s.state.hostPath + "OUT/") + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        const QByteArray customer = "000123~C77~SMITH & SONS~\r\n";
        QCOMPARE(::write(fd, customer.constData(), customer.size()), customer.size());
        ::close(fd);
        log::openStationLog(s.state.appPath);
        QuietQueueView queueView;
        OrderQueue queue(s.station, queueView);
        queue.listOrders();
        const QStringList lines = logLines(s.state.appPath).filter(" host preview");
        // One file listed must give one line, not one for each step that looks at it.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains(said), qPrintable(lines[0]));
    }

    // The log turns over at 1 MB and keeps four older files.
    void rotation() {
        testing::StationFolder folder;
        log::openStationLog(folder.path());
        // 3000 events of 2000 characters come to about 6 MB, more than the five files can hold
        // together, so the oldest lines have to be dropped.
        const QString outcome(2000, 'x');
        for (int i = 0; i < 3000; ++i)
            log::event(log::station(), "fill", outcome);
        QStringList names = QDir(folder.path()).entryList({"tarvo.log*"}, QDir::Files, QDir::Name);
        QCOMPARE(names, QStringList({"tarvo.log", "tarvo.log.1", "tarvo.log.2", "tarvo.log.3",
                                     "tarvo.log.4"}));
        // The limit holds for the older files as well as the current one, so the log has to turn
        // over before a line would take it past 1,048,576 bytes.
        for (const QString& name : names)
            QVERIFY(QFileInfo(folder.path() + name).size() <= 1024 * 1024);
    }
};

QTEST_GUILESS_MAIN(TestStationLog)
#include "test_station_log.moc"
