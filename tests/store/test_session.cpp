// The station's one connection: opened at first use, kept, and opened afresh
// when its file is gone, after whoever keeps statements on it let go.

#include "store/session.h"
#include "store/statement.h"
#include "support/station_fixture.h"

#include <QtTest>

using namespace tarvo;
using testing::StationFolder;

class TestSession : public QObject {
    Q_OBJECT
private slots:
    void keepsOneConnection() {
        StationFolder station;
        store::Session session(station.dbPath());
        store::Database* db = session.database();
        QVERIFY(db);
        QVERIFY(store::Statement::kept(*db, "SELECT count(*) FROM Users"));
        QCOMPARE(session.database(), db);
        QCOMPARE(session.connectionCount(), quint64(1));
    }

    void missingFileIsAFailure() {
        StationFolder station(false);
        store::Session session(station.dbPath());
        Failure failure;
        QVERIFY(!session.database(&failure));
        QCOMPARE(failure.number, 2);
        QCOMPARE(session.connectionCount(), quint64(0));
    }

    // A statement kept outside the connection's cache goes before its
    // connection, when the file is gone and when the session moves to
    // another file.
    void closesAfterItsHooks() {
        StationFolder station;
        StationFolder other;
        store::Session session(station.dbPath());
        std::optional<store::Statement> statement;
        int hooks = 0;
        session.addCloseHook(this, [&] {
            statement.reset();
            ++hooks;
        });
        statement = store::Statement::prepare(*session.database(), "SELECT 1");
        QVERIFY(statement);

        QVERIFY(QFile::remove(station.dbPath()));
        QVERIFY(!session.database());
        QCOMPARE(hooks, 1);
        QVERIFY(!statement);

        session.setPath(other.dbPath());
        statement = store::Statement::prepare(*session.database(), "SELECT 1");
        QCOMPARE(session.connectionCount(), quint64(2));
        session.setPath(station.dbPath());
        QCOMPARE(hooks, 2);
        QVERIFY(!statement);

        session.removeCloseHooks(this);
        session.setPath(other.dbPath());
        QVERIFY(session.database());
        session.close();
        QCOMPARE(hooks, 2);
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "test_session.moc"
