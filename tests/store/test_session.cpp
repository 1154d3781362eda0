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
        const auto db = session.database();
        QVERIFY(db);
        QVERIFY(store::Statement::kept(**db, "SELECT count(*) FROM Users"));
        QCOMPARE(session.database().valueOr(nullptr), *db);
        QCOMPARE(session.connectionCount(), quint64(1));
    }

    void missingFileIsAFailure() {
        StationFolder station(false);
        store::Session session(station.dbPath());
        const auto db = session.database();
        QVERIFY(!db);
        QCOMPARE(db.failure().number, 2);
        QCOMPARE(session.connectionCount(), quint64(0));
    }

    // Commits that fill the write-ahead log past its limit have the log
    // copied into the file by the session's second connection; closing the
    // session leaves the file whole and no log beside it.
    void copiesTheLogIntoTheFile() {
        StationFolder station;
        const QString wal = station.dbPath() + "-wal";
        {
            store::Session session(station.dbPath());
            store::Database* db = session.database().valueOr(nullptr);
            QVERIFY(db);
            const qint64 before = QFileInfo(station.dbPath()).size();
            QVERIFY(db->exec("CREATE TABLE Filler (Bytes BLOB)"));
            const QByteArray page(4000, 'x');
            for (int commit = 0; commit < 3; ++commit) {
                QVERIFY(db->transaction());
                for (int row = 0; row < 600; ++row)
                    QVERIFY(db->exec("INSERT INTO Filler VALUES (?)", {page}));
                QVERIFY(db->commit());
            }
            QTRY_VERIFY(QFileInfo(station.dbPath()).size() > before + 1000 * 4000);
            QVERIFY(QFileInfo::exists(wal));
        }
        QVERIFY(!QFileInfo::exists(wal));
        auto db = station.db();
        QCOMPARE(db.select("SELECT count(*) FROM Filler").value().front().value(0).toInt(), 1800);
    }

    // A statement kept outside the connection's cache goes before its
    // connection, when the file is gone and when the session moves to
    // another file.
    void closesAfterItsHooks() {
        StationFolder station;
        StationFolder other;
        store::Session session(station.dbPath());
        std::optional<store::Statement> statement;
        auto prepare = [&session]() -> std::optional<store::Statement> {
            const auto db = session.database();
            auto prepared = db ? store::Statement::prepare(**db, "SELECT 1")
                               : Result<store::Statement>(db.failure());
            if (!prepared)
                return std::nullopt;
            return std::move(*prepared);
        };
        int hooks = 0;
        session.addCloseHook(this, [&] {
            statement.reset();
            ++hooks;
        });
        statement = prepare();
        QVERIFY(statement);

        QVERIFY(QFile::remove(station.dbPath()));
        QVERIFY(!session.database());
        QCOMPARE(hooks, 1);
        QVERIFY(!statement);

        session.setPath(other.dbPath());
        statement = prepare();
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
