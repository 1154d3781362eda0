// Loading the host's reference files: categories and host settings, users,
// pick areas.

#include "host/reference_files.h"
#include "store/schema.h"
#include "store/session.h"
#include "store/users.h"
#include "support/station_fixture.h"

#include <QtTest>

using namespace tarvo;
using testing::StationFolder;

namespace {

// Runs the reference file loader on small files written into a temporary host folder, then reads
// the station database back to see what was stored. Host holds both folders and the session; a
// test seeds rows through the station, writes its files, calls load or refresh, and compares the
// result of a query. The files must be written before the load, since a file that is not there
// counts as not found. The splitting of bytes into lines and of lines into fields is tested on its
// own, without a Host.
struct Host {
    StationFolder station;
    QTemporaryDir hostDir;
    struct {
        QString appPath, dbPath, hostPath;
    } state;
    // Declared last, so it is destroyed before the station whose database path it was given.
    store::Session session;

    Host() {
        state.appPath = station.path();
        state.dbPath = station.dbPath();
        // The slash belongs to the path, because file() appends the bare file name to it.
        state.hostPath = hostDir.path() + u'/';
        session.setPath(state.dbPath);
        auto db = station.db();
        // Tests insert into Areas and Options right after this constructor, so both tables must be
        // in place when it ends.
        QVERIFY(store::areaTableCheck(db));
        QVERIFY(store::optionTableCheck(db));
    }
    void file(const QString& name, const QByteArray& bytes) {
        QFile f(state.hostPath + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    host::ReferenceLoad load(host::ReferenceFile file, const host::Progress& progress = {}) {
        return host::loadReferenceFile(file, state.hostPath, session, progress);
    }
    // Every file of the refresh, in its order; the failures that stopped them.
    QStringList refresh() {
        // A failure is collected and the loop goes on, so one refused file does not keep the later
        // ones from loading. A missing file adds nothing to the list: refusedLines leaves some
        // files out and still expects a single failure.
        QStringList failures;
        for (auto file : {host::ReferenceFile::Categories, host::ReferenceFile::Users,
                          host::ReferenceFile::Areas}) {
            const auto loaded = load(file);
            for (const auto& failure : {loaded.failure, loaded.commitFailure})
                if (failure)
                    failures << failure->text();
        }
        return failures;
    }
    // Every row of a query, its values joined by "|".
    QStringList rows(const QString& sql) {
        QStringList lines;
        const auto selected = station.db().select(sql);
        for (const auto& row : *selected) {
            QStringList values;
            // A Null turns into the empty text here, so the joined lines cannot tell the two
            // apart.
            for (int i = 0; i < row.count(); ++i)
                values << row.value(i).toString();
            lines << values.join(u'|');
        }
        return lines;
    }
};

// Expected lines may end in "*" to match any rest, such as a database's
// own wording of a refused value.
void compareLines(const QStringList& actual, const QStringList& expected) {
    // Returns from here when the sizes differ, which keeps the loop from indexing past the end of
    // expected.
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i) {
        const QString& want = expected[i];
        // An expected line of just the star is chopped to the empty text, which every line starts
        // with, so it accepts any message.
        if (want.endsWith(u'*'))
            QVERIFY2(actual[i].startsWith(want.chopped(1)), qPrintable(actual[i]));
        else
            QCOMPARE(actual[i], want);
    }
}

} // namespace

// The three files are stored by different rules. Categories change rows that already exist and
// settings are added or changed, while users and areas replace the whole content of their table.
// In each case a missing file is reported through found, not as a failure.
class TestReferenceFiles : public QObject {
    Q_OBJECT
private slots:
    void hostLines_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("lone CR, no end") << QByteArray("a\rb") << QStringList{"a", "b"};
        QTest::newRow("empty line") << QByteArray("a\r\n\r\nb") << QStringList{"a", "", "b"};
        QTest::newRow("lone LF") << QByteArray("a\nb\n") << QStringList{"a", "b"};
        // CR LF ends "a" as one line end, the lone LF ends an empty line, the lone CR ends "b" and
        // the last LF ends "c". A line end that closes the file opens no further line.
        QTest::newRow("mixed ends")
            << QByteArray("a\r\n\nb\rc\n") << QStringList{"a", "", "b", "c"};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        // Byte 0x80 must become the euro sign, as in Windows-1252; read as Latin-1 it would be a
        // control character.
        QTest::newRow("code page") << QByteArray("caf\xe9\x80") << QStringList{u"café€"_qs};
    }
    void hostLines() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QCOMPARE(host::hostLines(bytes), lines);
    }

    void tildeFields_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("trailing ~")
            << "JOE~JOE SMITH~abc~7~" << QStringList{"JOE", "JOE SMITH", "abc", "7", ""};
        // The result has five fields whatever the line holds: the sixth, "z", is dropped here, and
        // the rows below fill up with empty texts.
        QTest::newRow("past the fifth")
            << "1~01~CIGARETTES~x~y~z" << QStringList{"1", "01", "CIGARETTES", "x", "y"};
        QTest::newRow("no ~") << "abc" << QStringList{"abc", "", "", "", ""};
        // Blanks survive the split, so whatever reads a number from a field has to cope with them.
        QTest::newRow("blanks kept") << " a ~ b" << QStringList{" a ", " b", "", "", ""};
        QTest::newRow("empty") << "" << QStringList{"", "", "", "", ""};
    }
    void tildeFields() {
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        QCOMPARE(host::tildeFields(line), fields);
    }

    void categoriesAndHostSettings() {
        Host h;
        // With row 5 gone, the line "05~GONE" must not bring it back: a category line only renames
        // a row that exists.
        h.station.exec("DELETE FROM Sales_categories WHERE Sales_category=5");
        h.station.exec("INSERT INTO Options VALUES (18, '0')");
        h.file("scats.dat", "03~CANDY\r\n 4~NUTS\r\n05~GONE\r\n17~5\r\n18~2\r\n"
                            "06~A\x01\xff\r\n");
        const auto load = h.load(host::ReferenceFile::Categories);
        QVERIFY(load.found && load.read && !load.failure && !load.commitFailure);
        // Counts every line of the file, including the one for category 5 that changed nothing.
        QCOMPARE(load.lines, 6);
        QCOMPARE(h.rows("SELECT * FROM Sales_categories WHERE Sales_category BETWEEN 3 AND 6 "
                        "ORDER BY 1"),
                 QStringList({"3|CANDY", "4|NUTS", u"6|A\x01ÿ"_qs}));
        QCOMPARE(h.rows("SELECT * FROM Options ORDER BY 1"), QStringList({"17|5", "18|2"}));
    }

    // A refused line stops its file: what was stored before it stays, the
    // rest is not read, nothing is half stored, and the next file loads.
    void refusedLines_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("failures");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("rows");
        const QString categories = "SELECT * FROM Sales_categories WHERE Sales_category<=3 "
                                   "ORDER BY 1";
        // Rows 2 and 3 keep the names they had before the load, which shows that neither the
        // refused line nor the one after it was applied.
        const QStringList firstCategory = {"1|FIRST", "2|CATEGORY 2", "3|CATEGORY 3"};
        QTest::newRow("short category line")
            << "scats.dat" << QByteArray("01~FIRST\r\n7\r\n02~AFTER\r\n")
            << QStringList{"5 Line shorter than three characters (scats.dat "
                           "line 2). The rest of scats.dat was not loaded."}
            << categories << firstCategory;
        QTest::newRow("category number of text")
            << "scats.dat" << QByteArray("01~FIRST\r\nAB~x\r\n02~AFTER\r\n")
            << QStringList{"13 Type mismatch (scats.dat line 2). The rest of scats.dat was not "
                           "loaded."}
            << categories << firstCategory;
        // "02~" has exactly three characters, so it passes the length rule and is refused only for
        // its empty name. The star leaves the wording open.
        QTest::newRow("empty category name")
            << "scats.dat" << QByteArray("01~FIRST\r\n02~\r\n03~AFTER\r\n") << QStringList{"*"}
            << categories << firstCategory;
        QTest::newRow("setting too long")
            << "scats.dat" << QByteArray("01~FIRST\r\n20~" + QByteArray(101, 'x') + "\r\n")
            << QStringList{"*"} << "SELECT count(*) FROM Options" << QStringList{"0"};

        const QString users = "SELECT UserID, UserNumber FROM Users ORDER BY rowid";
        // Added to a message only when lines follow the refused one.
        const QString restOfUsers = ". The rest of eu.dat was not loaded.";
        QTest::newRow("user number of text")
            << "eu.dat" << QByteArray("A~Ann~pw~1\r\nB~Bob~pw~two\r\nC~Cy~pw~3\r\n")
            << QStringList{"13 Type mismatch (eu.dat line 2)" + restOfUsers} << users
            << QStringList{"A|1"};
        // The last line stopped: nothing after it went unloaded.
        QTest::newRow("user number out of range, last line")
            << "eu.dat" << QByteArray("A~Ann~pw~1\r\nB~Bob~pw~99999999999\r\n")
            << QStringList{"6 Overflow (eu.dat line 2)"} << users << QStringList{"A|1"};
        QTest::newRow("empty line") << "eu.dat" << QByteArray("A~Ann~pw~1\r\n\r\nC~Cy~pw~3\r\n")
                                    << QStringList{"13 Type mismatch (eu.dat line 2)" + restOfUsers}
                                    << users << QStringList{"A|1"};
        QTest::newRow("user name too long")
            << "eu.dat" << QByteArray("A~Ann~pw~1\r\nB~" + QByteArray(300, 'n') + "~pw~2\r\n")
            << QStringList{"*"} << users << QStringList{"A|1"};

        const QString areas = "SELECT * FROM Areas ORDER BY rowid";
        // Begins with a blank and no full stop, unlike restOfUsers, so each row supplies the stop
        // itself.
        const QString restOfAreas = " The rest of area.dat was not loaded.";
        // Texts are held to the sizes of the table's columns before they
        // are stored: the message names the rule, not the database's words.
        QTest::newRow("area code too long")
            << "area.dat" << QByteArray("1~01~CIGS\r\n2~ABCDE~X\r\n3~ABCDEF~Y\r\n4~04~Z\r\n")
            << QStringList{"5 area.dat line 3: the area code \"ABCDEF\" is longer than 5 "
                           "characters." +
                           restOfAreas}
            << areas << QStringList{"1|01|CIGS", "2|ABCDE|X"};
        // One character over the limit of 20. It is the last line, so the message ends without the
        // note about the rest.
        QTest::newRow("area description too long, LF ends")
            << "area.dat" << QByteArray("1~01~CIGS\n2~02~" + QByteArray(21, 'd') + "\n")
            << QStringList{"5 area.dat line 2: the area description \"" + QString(21, 'd') +
                           "\" is longer than 20 characters"}
            << areas << QStringList{"1|01|CIGS"};
        QTest::newRow("area category of text")
            << "area.dat" << QByteArray("1~01~CIGS\r\nxx~02~X\r\n3~03~Y\r\n")
            << QStringList{"13 Type mismatch (area.dat line 2)." + restOfAreas} << areas
            << QStringList{"1|01|CIGS"};
    }
    void refusedLines() {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, failures);
        QFETCH(QString, query);
        QFETCH(QStringList, rows);
        Host h;
        h.file(file, bytes);
        // Gives refresh a good file after the refused one, so that the check for area 09 below
        // proves that loading went on.
        if (file != u"area.dat")
            h.file("area.dat", "9~09~LOADED\r\n");
        compareLines(h.refresh(), failures);
        QCOMPARE(h.rows(query), rows);
        if (file != u"area.dat")
            QCOMPARE(h.rows("SELECT PickArea FROM Areas"), QStringList{"09"});
    }

    void users() {
        Host h;
        // This row must be gone after the load, although the file does not mention it.
        h.station.exec("INSERT INTO Users VALUES (5, 'OLD', 'OLD', 'x')");
        // Any text of the value 0 is the number that means nobody.
        h.file("EU.DAT", "JOE~JOE SMITH~abc~7~\r\nZED~ZED~pw~0\r\nTWO~ZEROS~pw~00\r\n"
                         "BLANK~B~pw~ 0\r\nTHREE~T~pw~000~\r\nTEN~T~pw~10\r\n");
        QList<QPair<int, int>> progress;
        const auto load = h.load(host::ReferenceFile::Users, [&](int done, int total) {
            progress.append({done, total});
        });
        // The values "0", "00", " 0" and "000" are compared as numbers, so these users are
        // reported by their ID and not stored. "10" merely contains a zero and is stored.
        QCOMPARE(load.zeroNumberUsers, QStringList({"ZED", "TWO", "BLANK", "THREE"}));
        QVERIFY(!load.failure && !load.commitFailure);
        QCOMPARE(h.rows("SELECT UserID, UserName, UserNumber FROM Users ORDER BY rowid"),
                 QStringList({"JOE|JOE SMITH|7", "TEN|T|10"}));
        const QString stored =
            h.station.scalar("SELECT UserPassword FROM Users WHERE UserID='JOE'").toString();
        // The password is kept as an Argon2id hash text, so it is checked through passwordMatches,
        // once with the right password and once with one letter changed.
        QVERIFY(stored.startsWith("$argon2id$"));
        QVERIFY(!stored.contains("abc"));
        QVERIFY(store::passwordMatches("abc", stored));
        QVERIFY(!store::passwordMatches("abd", stored));
        QCOMPARE(progress.first(), qMakePair(0, 6));
        QCOMPARE(progress.last(), qMakePair(6, 6));
        // One call before the first line and one after each of the six, skipped users included: 0
        // of 6 up to 6 of 6.
        QCOMPARE(progress.size(), 7);
    }

    void emptyUserFileEmptiesTheTable() {
        Host h;
        h.station.exec("INSERT INTO Users VALUES (5, 'OLD', 'OLD', 'x')");
        // Creates the file with no bytes in it. It still counts as found, so the table is emptied,
        // whereas a missing file would leave the old row.
        h.file("eu.dat", "");
        const auto load = h.load(host::ReferenceFile::Users);
        QCOMPARE(h.station.scalar("SELECT count(*) FROM Users").toInt(), 0);
        QVERIFY(load.found && !load.failure && load.zeroNumberUsers.isEmpty());
    }

    void areas() {
        Host h;
        h.station.exec("INSERT INTO Areas VALUES (9, 'OLD', 'OLD')");
        // The first line has three fields too many, which are ignored; the second has no
        // description.
        h.file("area.dat", "1~01~CIGARETTES~x~y~z\r\n2~02\r\n");
        const auto load = h.load(host::ReferenceFile::Areas);
        QVERIFY(load.found && !load.failure && !load.commitFailure);
        QCOMPARE(h.rows("SELECT * FROM Areas ORDER BY rowid"),
                 QStringList({"1|01|CIGARETTES", "2|02|"}));
        // A field missing at the end is the empty text, not Null.
        QCOMPARE(
            h.station.scalar("SELECT count(*) FROM Areas WHERE PickAreaDescription = ''").toInt(),
            1);
    }

    // The old rows must outlive the load: the tables may be emptied only once the file is known to
    // be there.
    void missingFilesLeaveTheTables() {
        Host h;
        h.station.exec("INSERT INTO Users VALUES (5, 'OLD', 'OLD', 'x')");
        h.station.exec("INSERT INTO Areas VALUES (9, 'OLD', 'OLD')");
        for (auto file : {host::ReferenceFile::Categories, host::ReferenceFile::Users,
                          host::ReferenceFile::Areas})
            QVERIFY(!h.load(file).found);
        QCOMPARE(h.station.scalar("SELECT count(*) FROM Users").toInt(), 1);
        QCOMPARE(h.station.scalar("SELECT count(*) FROM Areas").toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestReferenceFiles)
#include "test_reference_files.moc"
