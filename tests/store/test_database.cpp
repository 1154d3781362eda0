// A connection to the local database file as the store opens it: the rows a
// query returns, the failures SQLite reports, waiting for another
// connection's lock, and file names that a URI must escape.

#include "store/database.h"
#include "support/station_fixture.h"

#include <QtTest>

#include <future>
#include <thread>

using namespace tarvo;
using testing::StationFolder;

class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    // Columns are found by position or by name in any letter case; a Null
    // is null, and what the row does not have is invalid.
    void recordsByColumnAndName() {
        StationFolder station;
        auto db = station.db();
        const auto rows =
            db.select("SELECT ? AS Item_Number, NULL AS Note, 'x' AS Note UNION ALL SELECT 8, 'y', "
                      "'z'",
                      {7});
        QVERIFY(rows);
        QCOMPARE(rows->size(), std::size_t(2));
        const store::Record& row = rows->front();
        QCOMPARE(row.count(), 3);
        QCOMPARE(row.fieldName(0), QStringLiteral("Item_Number"));
        QCOMPARE(row.value(0).typeId(), QMetaType::LongLong);
        QCOMPARE(row.value(u"item_NUMBER").toInt(), 7);
        QCOMPARE(row.indexOf(u"NOTE"), 1); // the first of that name
        QVERIFY(row.isNull(u"note"));
        QVERIFY(row.value(u"Note").isValid());
        QVERIFY(!row.isNull(2));
        QCOMPARE(row.indexOf(u"Missing"), -1);
        QVERIFY(!row.value(u"Missing").isValid());
        QVERIFY(!row.value(3).isValid());
        QVERIFY(row.isNull(3));
        QCOMPARE(rows->back().value(u"note").toString(), QStringLiteral("y"));
    }

    // A refused value names its kind of failure in SQLite's extended code.
    void failuresCarryExtendedCodes_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("number");
        QTest::newRow("check") << "INSERT INTO Order_Detail (Confirmed) VALUES (?)" << QVariant(2)
                               << 275; // SQLITE_CONSTRAINT_CHECK
        QTest::newRow("type") << "INSERT INTO Order_Detail (Item_Number) VALUES (?)"
                              << QVariant("12A") << 3091;            // SQLITE_CONSTRAINT_DATATYPE
        QTest::newRow("syntax") << "INSERT INTO" << QVariant() << 1; // SQLITE_ERROR
    }
    void failuresCarryExtendedCodes() {
        QFETCH(QString, sql);
        QFETCH(QVariant, value);
        QFETCH(int, number);
        StationFolder station;
        auto db = station.db();
        const auto done = db.exec(sql, value.isValid() ? QVariantList{value} : QVariantList{});
        QVERIFY(!done);
        QCOMPARE(done.failure().number, number);
        QVERIFY(!done.failure().description.isEmpty());
    }

    // A write while another connection holds the file's write lock waits for
    // the lock instead of failing at once.
    void waitsForAnotherConnectionsLock() {
        StationFolder station;
        station.exec("CREATE TABLE Marks (Mark TEXT)");
        std::promise<bool> locked;
        std::future<bool> lockHeld = locked.get_future();
        std::thread other([&] {
            auto db = station.db();
            const bool began =
                bool(db.transaction()) && bool(db.exec("INSERT INTO Marks VALUES ('B')"));
            locked.set_value(began);
            if (!began)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            (void)db.commit();
        });
        const bool began = lockHeld.get();
        auto db = station.db();
        const auto done = db.exec("INSERT INTO Marks VALUES ('A')");
        other.join();
        QVERIFY(began);
        QVERIFY2(done, done ? "" : qPrintable(done.failure().text()));
        QCOMPARE(station.scalar("SELECT group_concat(Mark, '') FROM Marks").toString(),
                 QStringLiteral("BA"));
    }

    // The file is the one named, whatever characters its folder's name holds.
    void opensAFileWhoseNameNeedsEscaping() {
        QTemporaryDir dir(QDir::tempPath() + "/tarvo db #1 ?%20&mode=ro-XXXXXX");
        QVERIFY(dir.isValid());
        const QString path = dir.path() + "/tarvo.mdb";
        {
            auto created = store::Database::create(path);
            QVERIFY2(created, created ? "" : qPrintable(created.failure().text()));
            QVERIFY(created->exec("CREATE TABLE T (X INTEGER)"));
        }
        QVERIFY(QFile::exists(path));
        QCOMPARE(QDir(dir.path()).entryList({"*.mdb"}), QStringList({"tarvo.mdb"}));
        auto opened = store::Database::open(path);
        QVERIFY(opened);
        QVERIFY(opened->exec("INSERT INTO T VALUES (1)"));
        QCOMPARE(opened->tables(), QStringList({"T"}));
        QVERIFY(!store::Database::create(path));
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"
