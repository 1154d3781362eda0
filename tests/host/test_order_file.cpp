// Order and index files: splitting lines into fields, reading lines, and the
// import of a file pair into the order tables, all or nothing.

#include "host/codepage.h"
#include "host/order_file.h"
#include "host/text_lines.h"
#include "store/schema.h"
#include "store/session.h"
#include "support/station_fixture.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace tarvo;
using testing::StationFolder;

namespace {

// The macro has to expand to a plain string literal, because QStringLiteral builds its text at
// compile time.
const QString dataDir = QStringLiteral(TARVO_TEST_DATA);
// dump() walks the tables in this order, so the blocks of rows in expected.txt have to follow it.
const QStringList orderTables = {"Order_Header", "Order_Detail", "UPC"};

// The parsers return arrays whose length is part of their type. Turning them into string lists
// lets one test hold the result of whichever parser ran.
template <std::size_t N> QStringList list(const std::array<QString, N>& fields) {
    return QStringList(fields.begin(), fields.end());
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A station folder with its database, the part a claim took, and the local
// copies of an order file pair.
struct Import {
    // Members are set up in the order they are declared: the folder must exist before its database
    // path is taken, and the path before the session opens it. Destruction runs the other way, so
    // the session is gone before the folder.
    StationFolder folder;
    QString dbPath = folder.dbPath();
    store::Session session{dbPath};
    host::OrderPart part{1, 2, "A", 7};
    std::optional<host::ImportedOrder> imported;
    Failure failure;

    Import() {
        store::patchCheck(dbPath); // as start-up does
    }

    void write(const QString& name, const QByteArray& bytes) const {
        QFile file(folder.path() + name);
        // QVERIFY leaves only this helper when it fails: the failure is recorded, but the calling
        // test carries on. The name is appended to the path as it is, so the path has to end in a
        // slash. The file is closed, and its bytes flushed, when the helper returns.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void writePair(const QByteArray& order, const QByteArray& index) const {
        write("1234.PND", order);
        write("1234.IDX", index);
    }
    // Fills either `imported` or `failure`, never both, so a test must see true here before it
    // reads through `imported`. The session stays open, and the row counts below read the tables
    // through the folder.
    bool run() {
        auto result = host::importOrder(session, part, folder.path() + "1234.PND",
                                        folder.path() + "1234.IDX");
        if (result)
            imported = *result;
        else
            failure = result.failure();
        return result.ok();
    }
    int rows(const QString& table) const {
        return folder.scalar("SELECT count(*) FROM " + table).toInt();
    }
    // Counts cannot be negative, so a sum of 0 proves that each of the three tables is empty.
    int orderRows() const { return rows("Order_Header") + rows("Order_Detail") + rows("UPC"); }

    // Every row of the order tables as "Table: v|v|..." lines; the load time
    // of day is left out.
    QStringList dump() const {
        QStringList lines;
        auto db = folder.db();
        for (const QString& table : orderTables) {
            // SQL promises no row order without ORDER BY. Sorting by rowid keeps the dump
            // comparable with a fixed text.
            const auto rows = db.select("SELECT * FROM " + table + " ORDER BY rowid");
            for (const store::Record& row : rows.value()) {
                QStringList values;
                // The time column is skipped by name, so its position in the table does not
                // matter. Null is spelled out to keep it apart from an empty text: a row of 5,
                // Null and "" in UPC gives "UPC: 5|NULL|".
                for (int i = 0; i < row.count(); ++i)
                    if (row.fieldName(i) != u"Start_Time01")
                        values << (row.isNull(i) ? "NULL" : row.value(i).toString());
                lines << table + ": " + values.join(u'|');
            }
        }
        return lines;
    }
};

} // namespace

// Qt Test runs a slot once for each row that its _data twin adds. The first tests call the parsers
// and the line reader directly, the later ones run whole imports. Those build an Import inside the
// test, so every row starts with its own folder and database and no order is left over from the
// row before.
class TestOrderFile : public QObject {
    Q_OBJECT
private slots:
    void split_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields");
        // Seventeen closed fields, 0 to 16. Splitting at the tildes gives 18 pieces, the last one
        // empty, which is why the expected lists below take mid(0, 17) before they add the case
        // count.
        const QString f17 = "0~1~2~3~4~5~6~7~8~9~10~11~12~13~14~15~16~";
        QTest::newRow("order line, 17 fields: case count 1")
            << "detail" << f17 << (f17.split(u'~').mid(0, 17) << "1");
        // A field counts only once a tilde closes it. "loose" is therefore no 18th field, and the
        // case count stays at 1 instead of taking that text.
        QTest::newRow("order line, 17 fields and loose text")
            << "detail" << f17 + "loose" << (f17.split(u'~').mid(0, 17) << "1");
        QTest::newRow("order line, 18 fields")
            << "detail" << f17 + "24~" << (f17.split(u'~').mid(0, 17) << "24");
        QTest::newRow("order line, 20 fields")
            << "detail" << f17 + "24~18~19~" << (f17.split(u'~').mid(0, 17) << "24");
        // The case count of 1 is filled in for a line of 17 fields, not for a shorter one: here
        // slots 16 and 17 both stay empty.
        QTest::newRow("order line, 16 fields")
            << "detail"
            << "0~1~2~3~4~5~6~7~8~9~10~11~12~13~14~15~"
            << QString("0~1~2~3~4~5~6~7~8~9~10~11~12~13~14~15").split(u'~');
        QTest::newRow("text after the last tilde") << "detail"
                                                   << "a~b~more text" << QStringList{"a", "b"};
        // Four tildes close four fields: two empty ones, "x" and one more empty one. Nothing
        // follows the last tilde, so there is no fifth.
        QTest::newRow("empty fields") << "upc"
                                      << "~~x~~" << QStringList{"", "", "x", ""};
        QTest::newRow("no tilde") << "customer"
                                  << "just text" << QStringList{};
        QTest::newRow("customer keeps 0 to 13") << "customer" << f17 << f17.split(u'~').mid(0, 14);
        QTest::newRow("index line keeps 0 to 4")
            << "upc"
            << "1~2~3~4~5~6~7~" << QStringList{"1", "2", "3", "4", "5"};
        QTest::newRow("totals line keeps 0 to 7")
            << "ttl"
            << "TTL~1~2~3~4~5~6~7~8~9~" << QStringList{"TTL", "1", "2", "3", "4", "5", "6", "7"};
        QTest::newRow("blanks stay") << "upc"
                                     << " 1 ~ a~" << QStringList{" 1 ", " a"};
    }
    void split() {
        QFETCH(QString, kind);
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        // A kind that is none of the three named here goes to parseTTL, so a misspelt kind in a
        // new row would be tested as a totals line.
        QStringList got = kind == u"customer" ? list(host::parseCustomer(line))
                          : kind == u"detail" ? list(host::parseDetail(line))
                          : kind == u"upc"    ? list(host::parseUPC(line))
                                              : list(host::parseTTL(line));
        // The expected list grows to the parser's slot count, and the added null strings compare
        // equal to empty ones. A list longer than the slots would be cut here without a word, so
        // rows should not expect more fields than the parser keeps.
        fields.resize(got.size()); // the spare slots stay empty
        QCOMPARE(got, fields);
    }

    void orderDate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("MM/DD/YYYY") << "03/15/2024" << QDate(2024, 3, 15);
        QTest::newRow("M/D/YYYY") << "3/5/2024" << QDate(2024, 3, 5);
        // Two-digit years fall in either century: 24 is read as 2024, and 99 in the next row as
        // 1999.
        QTest::newRow("MM/DD/YY") << "03/15/24" << QDate(2024, 3, 15);
        QTest::newRow("MM/DD/YY last century") << "12/31/99" << QDate(1999, 12, 31);
        QTest::newRow("YYYY-MM-DD") << "2024-03-15" << QDate(2024, 3, 15);
        QTest::newRow("blanks around") << " 03/15/2024 " << QDate(2024, 3, 15);
        QTest::newRow("no such day") << "02/30/2024" << QDate();
        QTest::newRow("day first") << "15/03/2024" << QDate();
        QTest::newRow("slashes year first") << "2024/03/15" << QDate(2024, 3, 15);
        QTest::newRow("with a time") << "12/15/2026 08:30:00" << QDate(2026, 12, 15);
        QTest::newRow("with a short time") << "12/15/2026 8:30 PM" << QDate(2026, 12, 15);
        QTest::newRow("ISO with a time") << "2026-12-15T08:30:00" << QDate(2026, 12, 15);
        QTest::newRow("dashes month first") << "12-15-2026" << QDate(2026, 12, 15);
        QTest::newRow("month name") << "Dec 15, 2026" << QDate(2026, 12, 15);
        QTest::newRow("full month name") << "December 15 2026" << QDate(2026, 12, 15);
        QTest::newRow("mixed separators") << "12/15-2026" << QDate();
        QTest::newRow("no such month name") << "Dek 15, 2026" << QDate();
        QTest::newRow("time alone") << "08:30:00" << QDate();
        QTest::newRow("three-digit year") << "03/15/202" << QDate();
        // Blanks around a date are dropped, but a line feed is not. QString::trimmed() would
        // remove both and make this row fail.
        QTest::newRow("line feed after") << "03/15/2024\n" << QDate();
        QTest::newRow("words") << "March 15" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void orderDate() {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        // A text that is no date is expected as the invalid QDate(), which is also what value_or()
        // puts in place of a missing result.
        QCOMPARE(host::orderDateFromText(text).value_or(QDate()), date);
    }

    void lineEndings_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        const QByteArray chunk(65535, 'a'); // a CR right at the end of the first read
        QTest::newRow("CR LF") << QByteArray("a~\r\nb~\r\n") << QStringList{"a~", "b~"};
        QTest::newRow("lone CR") << QByteArray("a\rb\r\nc") << QStringList{"a", "b", "c"};
        QTest::newRow("lone LF") << QByteArray("a\nb\n\nc") << QStringList{"a", "b", "", "c"};
        QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        // A line end closes a line and does not open another, so no empty line follows "a". Text
        // after the last end still counts, as the "c" of the rows above shows.
        QTest::newRow("CR at the end") << QByteArray("a\r") << QStringList{"a"};
        QTest::newRow("empty lines") << QByteArray("\r\n\r\nx") << QStringList{"", "", "x"};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        // 65535 letters and the CR make 65536 bytes, so the LF is the first byte of the next read.
        // The reader has to remember the CR, or the LF would add an empty line. The chunk size
        // must follow the reader's block size if that changes.
        QTest::newRow("CR LF across reads")
            << chunk + "\r\nb" << QStringList{QString::fromLatin1(chunk), "b"};
        QTest::newRow("lone CR across reads")
            << chunk + "\rb" << QStringList{QString::fromLatin1(chunk), "b"};
        QTest::newRow("lone LF across reads")
            << chunk + "\nb" << QStringList{QString::fromLatin1(chunk), "b"};
        // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so this
        // row tells the two decodings apart.
        QTest::newRow("Windows-1252")
            << QByteArray("\x80\xe9\r\n") << QStringList{QString::fromUtf8("€é")};
    }
    void lineEndings() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(bytes);
        // Closing writes the buffered bytes out. The file itself stays on disk until the
        // QTemporaryFile is destroyed, so the reader can open it by name.
        file.close();
        host::HostLineReader reader;
        QVERIFY(reader.open(file.fileName()));
        QStringList got;
        while (auto line = reader.next())
            got << *line;
        QCOMPARE(got, lines);
        // The loop above stops at the first call without a line. This check makes sure that it was
        // the end of the file and not a read error.
        QVERIFY(!reader.error());
    }

    // The fixture pair holds every kind of line: 17, 18 and 19+ fields, a
    // "TTL" and a "ttl" line, a lone CR, empty fields 13 to 16, Windows-1252
    // text, an index line of another order and one with extra fields.
    void importsFixturePair() {
        Import import;
        const QString dir = dataDir + "/orders/basic/";
        import.writePair(readAll(dir + "order.PND"), readAll(dir + "order.IDX"));
        QVERIFY2(import.run(), qPrintable(import.failure.text()));
        QCOMPARE(import.imported->orderNumber, 123);
        QCOMPARE(import.imported->orderDate, QDate(2024, 3, 15));
        // One line of expected.txt stands for one row of dump(). The dump selects every column, so
        // a column added to an order table changes the expected text too. The file needs plain LF
        // ends, since a CR would stay in the compared line.
        const QStringList expected =
            QString::fromUtf8(readAll(dir + "expected.txt")).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(import.dump(), expected);
        const QString started =
            import.folder.scalar("SELECT Start_Time01 FROM Order_Header").toString();
        // The dump leaves the load time out because it differs from run to run, so only its shape
        // is checked, such as 08:05:09.
        QVERIFY2(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(started).hasMatch(),
                 qPrintable(started));
        // The description goes back to the host byte for byte.
        const QString description =
            import.folder.scalar("SELECT Description FROM Order_Detail WHERE Line_Number=3")
                .toString();
        QCOMPARE(host::encode1252(description), QByteArray("JUICE \x80\x8a\x99\x9f \xe9T\xc9"));
    }

    void unusualButValid_data() {
        QTest::addColumn<QByteArray>("order");
        QTest::addColumn<QByteArray>("index");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("codes");
        const QByteArray customer = "42~C1~NAME~~~~~~~2024-01-02~\r\n";
        // Seventeen fields, the fewest an order line may have: the item number 77 is field 6, the
        // ordered quantity 3 is field 12, fields 13 to 15 are empty and the flag is field 16.
        const QByteArray line = "42~1~A~L~2~P~77~DESC~S~1~0~0~3~~~~0~";
        // The "TTL42" line is not counted as an order line, so one detail row is expected. The two
        // index lines give one code row each.
        QTest::newRow("LF line ends")
            << QByteArray("42~C1~NAME~~~~~~~2024-01-02~\n") + line + "\nTTL42~\n"
            << QByteArray("5~77~1~42~\n6~77~1~42~\n") << 1 << 2;
        // The line grows to 5017 fields, and those past the 18 slots are dropped. The index file
        // here is empty but present, which is valid and gives no codes; a missing one is a
        // failure, as failures_data shows.
        QTest::newRow("thousands of fields")
            << customer + line + QByteArray(5000, '~') << QByteArray() << 1 << 0;
        QTest::newRow("blank lines pass") << customer + "\r\n" + line + "\r\n\r\n"
                                          << QByteArray("\r\n5~77~1~42~\r\n") << 1 << 1;
        QTest::newRow("control and high bytes in a text")
            << customer + "42~1~A~L~2~P~77~\x01\x7f\xff\x81~S~1~0~0~3~~~~0~" << QByteArray() << 1
            << 0;
    }
    void unusualButValid() {
        QFETCH(QByteArray, order);
        QFETCH(QByteArray, index);
        QFETCH(int, lines);
        QFETCH(int, codes);
        Import import;
        import.writePair(order, index);
        QVERIFY2(import.run(), qPrintable(import.failure.text()));
        QCOMPARE(import.rows("Order_Header"), 1);
        QCOMPARE(import.rows("Order_Detail"), lines);
        QCOMPARE(import.rows("UPC"), codes);
        // Texts missing from a short line are empty, not Null.
        QCOMPARE(import.folder
                     .scalar("SELECT count(*) FROM Order_Header WHERE C_Stop IS NULL OR "
                             "C_TaxCity IS NULL OR Order_Location IS NULL")
                     .toInt(),
                 0);
    }

    // Each failure says where the import stopped and leaves no row of the
    // order, also when the failure comes after order lines and the header
    // were written.
    void failures_data() {
        QTest::addColumn<QByteArray>("order");
        QTest::addColumn<QByteArray>("index"); // "-": no index file
        QTest::addColumn<int>("number");       // -1: any
        QTest::addColumn<QString>("description");
        const QByteArray customer = "42~C1~NAME~~~~~~~2024-01-02~\r\n";
        const QByteArray line = "42~1~A~L~2~P~77~DESC~S~1~0~0~3~~~~0~\r\n";
        // A valid index line for order 42, so that in the rows using it unchanged the order file
        // alone decides the failure.
        const QByteArray code = "5~77~1~42~\r\n";
        const QByteArray badItem = "42~2~A~L~2~P~7A~DESC~S~1~0~0~3~~~~0~\r\n";
        // The message names the file 1234.ORD although the import was handed 1234.PND. Texts about
        // a missing file give the real path instead.
        QTest::newRow("empty order file")
            << QByteArray() << code << 62 << "The order file 1234.ORD is empty.";
        const QString noLines = "The order file 1234.ORD holds no order lines.";
        QTest::newRow("only a customer line") << customer << code << 62 << noLines;
        QTest::newRow("customer line without ending")
            << customer.chopped(2) << code << 62 << noLines;
        QTest::newRow("customer and totals lines, LF ends")
            << QByteArray("42~C1~NAME~~~~~~~2024-01-02~\nTTL42~0~\n\n") << code << 62 << noLines;
        QTest::newRow("order number not a number")
            << QByteArray("ABC~C1~~~~~~~~2024-01-02~") << code << 13
            << "Type mismatch in Order_Number \"ABC\" (order file line 1)";
        // 4294967296 is 2 to the power of 32. Digits that do not fit are reported as an overflow,
        // number 6, while text that is no number at all is a type mismatch, number 13.
        QTest::newRow("order number over 32 bits")
            << QByteArray("4294967296~C1~~~~~~~~2024-01-02~") << code << 6
            << "Overflow in Order_Number \"4294967296\" (order file line 1)";
        QTest::newRow("order date")
            << QByteArray("42~C1~~~~~~~~31.12.2024~") << code << 13
            << "Type mismatch in Order_Date \"31.12.2024\" (order file line 1)";
        QTest::newRow("text in a number field, third line")
            << customer + line + badItem << code << 13
            << "Type mismatch in Item_Number \"7A\" (order file line 3)";
        QTest::newRow("empty line number")
            << customer + "42~~A~L~2~P~77~D~S~1~0~0~3~~~~0~" << code << 13
            << "Type mismatch in Line_Number \"\" (order file line 2)";
        QTest::newRow("no ordered quantity")
            << customer + "42~1~A~L~2~P~77~D~S~1~0~0~~~~~0~" << code << 13
            << "Type mismatch in Quantity_Ordered \"\" (order file line 2)";
        // A thousands separator is refused. Reading the number only as far as the comma would turn
        // an order of 1,000 into 1.
        QTest::newRow("quantity not a number")
            << customer + "42~1~A~L~2~P~77~D~S~1~0~0~1,000~~~~0~" << code << 13
            << "Type mismatch in Quantity_Ordered \"1,000\" (order file line 2)";
        // A line cut short would arrive confirmed with nothing shipped.
        QTest::newRow("order line cut after field 12")
            << customer + line + "42~2~A~L~2~P~77~D~S~1~0~0~5~" << code << 13
            << "Type mismatch: the order line ends after 13 fields, 17 are needed (order file "
               "line 3)";
        QTest::newRow("order line without its flag")
            << customer + "42~1~A~L~2~P~77~D~S~1~0~0~5~~0~0~" << code << 13
            << "Type mismatch: the order line ends after 16 fields, 17 are needed (order file "
               "line 2)";
        QTest::newRow("index file missing")
            << customer + line << QByteArray("-") << 53 << "File not found: ";
        QTest::newRow("bad code after good ones")
            << customer + line << code + "5~77~1~4X~\r\n"
            << 13 << "Type mismatch in Order_Number \"4X\" (index file line 2)";
        // Twenty nines are about 10 to the power of 20, while the largest signed 64-bit number is
        // about 9.2 times 10 to the power of 18.
        QTest::newRow("code over 63 bits")
            << customer + line << QByteArray("99999999999999999999~77~1~42~") << 6
            << "Overflow in UPC_Number \"99999999999999999999\" (index file line 1)";
        // The length limit is a CHECK in the database and not a rule of the line parser, so the
        // failure comes from the store and its number is left open with -1.
        QTest::newRow("text too long for its column")
            << customer + "42~1~A~L~2~P~77~" + QByteArray(300, 'D') + "~S~1~0~0~3~~~~0~" << code
            << -1 << "CHECK constraint failed";
    }
    void failures() {
        QFETCH(QByteArray, order);
        QFETCH(QByteArray, index);
        QFETCH(int, number);
        QFETCH(QString, description);
        Import import;
        import.write("1234.PND", order);
        if (index != "-")
            import.write("1234.IDX", index);
        QVERIFY(!import.run());
        if (number >= 0)
            QCOMPARE(import.failure.number, number);
        // Only the start is compared, because some texts go on with a path or with the database's
        // own details.
        QVERIFY2(import.failure.description.startsWith(description),
                 qPrintable(import.failure.description));
        QCOMPARE(import.orderRows(), 0);
    }

    // Neither file exists here, and the failure names the order file, so that one has to be looked
    // for before the index file.
    void missingOrderFile() {
        Import import;
        QVERIFY(!import.run());
        QCOMPARE(import.failure.number, 53);
        QCOMPARE(import.failure.description,
                 "File not found: " + import.folder.path() + "1234.PND");
    }

    // Damaged copies of a good pair: each imports or fails cleanly.
    void damagedFilesNeverHalfImport() {
        const QString dir = dataDir + "/orders/basic/";
        const QByteArray order = readAll(dir + "order.PND");
        const QByteArray index = readAll(dir + "order.IDX");
        // The fixed seed gives the same damage on every run, so a failing round can be repeated.
        // Adding or moving a call to `random` changes all the damage after it.
        QRandomGenerator random(20240315);
        for (int round = 0; round < 60; ++round) {
            QByteArray o = order;
            QByteArray x = index;
            // The upper bound is exclusive, so a round does 1 to 5 hits. About two in three go to
            // the order file, since bounded(3) gives 0, 1 or 2 and only 0 picks the index file.
            for (int hits = random.bounded(1, 6); hits > 0; --hits) {
                QByteArray& target = random.bounded(3) ? o : x;
                // The added 1 allows a position just past the last byte, and it keeps the bound
                // above zero once a hit has truncated the file to nothing.
                const int at = random.bounded(int(target.size()) + 1);
                switch (random.bounded(3)) {
                case 0:
                    target.insert(at, char(random.bounded(256)));
                    break;
                case 1:
                    target.truncate(at);
                    break;
                default:
                    // A run of 1 to 2999 tildes pushes the rest of the line into later fields.
                    target.insert(at, QByteArray(random.bounded(1, 3000), '~'));
                }
            }
            Import import;
            import.writePair(o, x);
            if (import.run()) {
                // Damage may remove order lines or codes and still leave a valid pair, so only the
                // single header row is certain after a success.
                QCOMPARE(import.rows("Order_Header"), 1);
            } else {
                QCOMPARE(import.orderRows(), 0);
                QVERIFY(!import.failure.description.isEmpty());
            }
        }
    }
};

// Starts the tests with a QCoreApplication, so they need no display. The moc file is included
// below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestOrderFile)
#include "test_order_file.moc"
