// Letting go of an order: the return file, the release of a claimed pair to
// the queue, the location of a returned part, and clearing the store.

#include "host/claim.h"
#include "host/host_files.h"
#include "host/release.h"
#include "host/return_file.h"
#include "store/schema.h"
#include "store/session.h"
#include "support/station_fixture.h"

#include <cerrno>
#include <QDir>
#include <QtTest>

using namespace tarvo;
using namespace tarvo::host;
using testing::StationFolder;

namespace {

const QString dataDir = QStringLiteral(TARVO_TEST_DATA) + "/return/";

QString pairName(int order, int part, int parts, const QString& area, int user,
                 const QString& ext) {
    return QStringLiteral("AAAAA.BBBB.CCCCCCCCCC.%1%2%3.DDDDDDDD.%4_USER%5.%6")
        .arg(order, 6, 10, QChar('0'))
        .arg(part, 2, 10, QChar('0'))
        .arg(parts, 2, 10, QChar('0'))
        .arg(area)
        .arg(user, 5, 10, QChar('0'))
        .arg(ext);
}

// A station folder beside a host folder, with one order header in the store.
struct Setup {
    StationFolder station;
    QTemporaryDir hostDir;
    struct {
        QString appPath, dbPath, hostPath;
        qint32 orderNumber = 0;
    } state;
    mutable store::Session session;

    Setup() {
        for (const char* sub : {"OUT", "PND", "RTN"})
            QDir(hostDir.path()).mkpath(sub);
        state.appPath = station.path();
        state.dbPath = station.dbPath();
        state.hostPath = hostDir.path() + "/";
        state.orderNumber = 123;
        session.setPath(state.dbPath);
    }
    void header(int part, int parts, const QString& area, int user) {
        station.exec("INSERT INTO Order_Header (Order_Number, FileCount, FileCountTotal, "
                     "PickArea, User_Number01) VALUES (123, ?, ?, ?, ?)",
                     {part, parts, area, user});
    }
    // Order 123 in area "2" claimed by the user: the pair in PND and its copy
    // in the program folder. Returns the claimed order file's name.
    QString holdClaim(int user) const {
        const QString claimed = pairName(123, 1, 1, "2", user, "PND");
        for (const QString& name : {claimed, pairName(123, 1, 1, "2", user, "IDX")}) {
            put(state.hostPath + "PND/" + name);
            put(state.appPath + name);
        }
        return claimed;
    }
    void put(const QString& path) const {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(path.toUtf8());
    }
    QStringList files(const QString& folder) const {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    OrderReturn returnOrder() const {
        return returnOrderToQueue(state.hostPath, state.appPath, session, state.orderNumber);
    }
    QList<Failure> clear() const { return clearOrder(session, state.hostPath, state.appPath); }
};

} // namespace

class TestCompletion : public QObject {
    Q_OBJECT
private slots:
    void fieldTexts_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << QVariant() << "";
        QTest::newRow("whole double") << QVariant(12.0) << "12";
        QTest::newRow("half") << QVariant(2.5) << "2.5";
        QTest::newRow("negative") << QVariant(-0.25) << "-0.25";
        QTest::newRow("large") << QVariant(1234567.0) << "1234567";
        QTest::newRow("price") << QVariant(1.99) << "1.99";
        QTest::newRow("integer") << QVariant(qint64(7)) << "7";
        QTest::newRow("text") << QVariant("007") << "007";
    }
    void fieldTexts() {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(returnFieldText(value), text);
    }

    // Lines in line-number order whatever order they were stored in; a
    // description in the host's code page comes back byte for byte.
    void returnFileBytes() {
        StationFolder station;
        store::patchCheck(station.dbPath());
        const QString insert = "INSERT INTO Order_Detail (Order_Number, Line_Number, Section, "
                               "Location, Sales_Category, Price_Class, Item_Number, Description, "
                               "Size, Pack, Price, Retail, Quantity_Ordered, Delivery_Code, "
                               "Quantity_Shipped, Exception_Code, Confirmed) VALUES "
                               "(123,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
        station.exec(insert, {3, "A", "A-03", 0, "P", 1003, "GUM", "", "", 3.0, QVariant(), 10.0,
                              "", QVariant(), QVariant(), 0});
        station.exec(insert, {1, "A", "A-01", 1, "P", 1001, QString::fromUtf8("CRÈME € BAR"),
                              "12OZ", "24", 1.99, 2.5, 4.0, "", 4.0, 0, 1});
        station.exec(insert, {2, "", "B-02", 2, "P", 1002, "SODA", "1L", "6", 0.5, QVariant(), 2.5,
                              "U", -1.0, 2, 1});
        station.exec("INSERT INTO Order_Header (Order_Number, PickArea, User_Number01, Bundles01, "
                     "Start_Time01, End_Time01, Order_Location) VALUES "
                     "(123, '7', 7, 2.0, '08:15:00', '09:30:00', '')");
        const auto header = readFirstLine(dataDir + "three-lines/header.txt");
        QVERIFY(header);
        auto db = station.db();
        const auto bytes = buildReturnFile(db, 123, *header);
        QVERIFY(bytes);
        QFile expected(dataDir + "three-lines/expected.RTN");
        QVERIFY(expected.open(QIODevice::ReadOnly));
        QCOMPARE(*bytes, expected.readAll());
    }

    // The header line ends where the import ends a line: at a CR, alone or
    // before its LF, or at a lone LF.
    void headerLineEnds_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("CR LF") << QByteArray("a~b~\r\nx") << QByteArray("a~b~");
        QTest::newRow("lone CR") << QByteArray("a~b~\rx") << QByteArray("a~b~");
        QTest::newRow("lone LF") << QByteArray("a~\nb~\r\nx") << QByteArray("a~");
        QTest::newRow("no line end") << QByteArray("a~b~") << QByteArray("a~b~");
    }
    void headerLineEnds() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, header);
        QTemporaryDir dir;
        QFile file(dir.path() + "/x.PND");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const auto line = readFirstLine(file.fileName());
        QVERIFY(line);
        QCOMPARE(*line, header);
    }

    // Only this station's pair goes back: not another part claimed by
    // another station, not an area that starts with the same characters.
    void releaseReturnsOnlyTheOwnClaim() {
        Setup s;
        s.header(2, 3, "1", 7);
        const QString pnd = s.state.hostPath + "PND/";
        const QString mine = pairName(123, 2, 3, "1", 7, "PND");
        for (const QString& name :
             {mine, pairName(123, 2, 3, "1", 7, "IDX"), pairName(123, 1, 3, "1", 8, "PND"),
              pairName(123, 1, 3, "1", 8, "IDX"), pairName(123, 2, 3, "10", 9, "PND"),
              pairName(123, 2, 3, "10", 9, "IDX")})
            s.put(pnd + name);
        s.put(s.state.hostPath + "OUT/" + mine.left(mine.size() - 14) + ".ORD"); // replaced
        const OrderReturn released = s.returnOrder();
        QCOMPARE(released.status, ReturnStatus::Returned);
        QCOMPARE(released.claimedOrder, mine);
        const QString base = mine.left(mine.size() - 14);
        QCOMPARE(s.files(s.state.hostPath + "OUT"), QStringList({base + ".IDX", base + ".ORD"}));
        QCOMPARE(readFile(s.state.hostPath + "OUT/" + base + ".ORD").valueOr({}),
                 (pnd + mine).toUtf8());
        QCOMPARE(s.files(pnd).size(), 4);
        QVERIFY(!s.files(pnd).contains(mine));
    }

    // The pair is found by the name it was claimed under (the program
    // folder's copy), not by the user the store names: another user may
    // have signed on and tried to finalize since. The return leaves its
    // note until the store is emptied.
    void releaseFindsTheClaimByItsName() {
        Setup s;
        s.header(1, 1, "2", 12);
        const QString claimed = s.holdClaim(11);
        QCOMPARE(s.returnOrder().status, ReturnStatus::Returned);
        const QString base = claimed.left(claimed.indexOf("_USER"));
        QCOMPARE(s.files(s.state.hostPath + "OUT"), QStringList({base + ".IDX", base + ".ORD"}));
        QCOMPARE(s.files(s.state.hostPath + "PND"), QStringList());
        QVERIFY(QFile::exists(claimNotePath(s.state.appPath)));
        QVERIFY(s.clear().isEmpty());
        QVERIFY(!QFile::exists(claimNotePath(s.state.appPath)));
    }

    // A finalize stopped after its copy to RTN: the order is completed, and
    // "Return Order" must not put it back in the queue for a second pick.
    void releaseOfAnOrderWhoseReturnReachedTheHost() {
        Setup s;
        s.header(1, 1, "2", 11);
        const QString claimed = s.holdClaim(11);
        s.put(s.state.hostPath + "RTN/" + claimed.chopped(4) + ".RTN");
        const OrderReturn released = s.returnOrder();
        QCOMPARE(released.status, ReturnStatus::Finalized);
        QCOMPARE(released.claimedOrder, claimed);
        QCOMPARE(s.files(s.state.hostPath + "OUT"), QStringList());
        QCOMPARE(s.files(s.state.hostPath + "PND"), QStringList());
        QCOMPARE(s.files(s.state.hostPath + "RTN").size(), 1);
    }

    void releaseWithNothingClaimedReturnsNothing() {
        Setup s;
        s.header(1, 1, "7", 7);
        QCOMPARE(s.returnOrder().status, ReturnStatus::NothingLeft);
        QVERIFY(s.files(s.state.hostPath + "OUT").isEmpty());
    }

    void releaseWithHostUnreachable() {
        Setup s;
        s.header(1, 1, "7", 7);
        s.state.hostPath = "/no/such/host/";
        const OrderReturn released = s.returnOrder();
        QCOMPARE(released.status, ReturnStatus::HostUnavailable);
        QCOMPARE(released.failure.number, ENOENT);
    }

    // One offer a return file from the first that records a location: its
    // last "LOC" line, else the location offered before.
    void returnedLocations_data() {
        QTest::addColumn<QStringList>("locations"); // the LOC line of each return file
        QTest::addColumn<QStringList>("offers");
        QTest::newRow("one") << QStringList{"LOC15"} << QStringList{"15"};
        QTest::newRow("bare") << QStringList{"LOC"} << QStringList{};
        QTest::newRow("last line wins") << QStringList{"LOC3\r\nLOC4"} << QStringList{"4"};
        QTest::newRow("bare after one")
            << QStringList{"LOC1", "LOC", "LOC3"} << QStringList{"1", "1", "3"};
        QTest::newRow("bare first") << QStringList{"LOC", "LOC2"} << QStringList{"2"};
    }
    void returnedLocations() {
        QFETCH(QStringList, locations);
        QFETCH(QStringList, offers);
        Setup s;
        for (int i = 0; i < locations.size(); ++i) {
            QFile file(s.state.hostPath + "RTN/" + pairName(123, i + 1, 3, "7", 1, "RTN"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("header\r\nTTL123~~\r\n" + locations[i].toLatin1() + "\r\n");
        }
        // Another order's return file offers nothing.
        s.put(s.state.hostPath + "RTN/" + pairName(124, 1, 3, "7", 1, "RTN"));
        const ReturnedLocations returned = host::returnedLocations(s.state.hostPath, 123);
        QVERIFY(!returned.failure);
        QCOMPARE(returned.offers, offers);
    }

    void returnedLocationsWithoutRTN() {
        Setup s;
        QVERIFY(QDir(s.state.hostPath + "RTN").removeRecursively());
        const ReturnedLocations returned = host::returnedLocations(s.state.hostPath, 123);
        QVERIFY(returned.failure);
        QVERIFY(returned.offers.isEmpty());
    }

    void clearEmptiesTheStoreAndWorkingFiles() {
        Setup s;
        s.header(1, 1, "7", 7);
        s.station.exec("INSERT INTO UPC (UPC_Number, Order_Number) VALUES (1, 123)");
        for (const char* name : {"a.PND", "b.idx", "c.ORD", "d.RTN", "e.or1", "keep.txt"})
            s.put(s.state.appPath + name);
        QVERIFY(s.clear().isEmpty());
        QCOMPARE(s.station.scalar("SELECT count(*) FROM Order_Header").toInt(), 0);
        QCOMPARE(s.station.scalar("SELECT count(*) FROM UPC").toInt(), 0);
        QStringList left = s.files(s.state.appPath);
        left.removeAll("tarvo.mdb");
        left.removeAll("tarvo.mdb-wal");
        left.removeAll("tarvo.mdb-shm");
        left.removeAll("tarvo.WAV");
        QCOMPARE(left, QStringList({"e.or1", "keep.txt"}));
    }
};

QTEST_GUILESS_MAIN(TestCompletion)
#include "test_completion.moc"
