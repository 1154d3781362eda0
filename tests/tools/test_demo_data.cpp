// The demo host generator: valid check digits, and a queue the station lists.

#include "demo/host_generator.h"
#include "host/order_file.h"
#include "host/queue.h"
#include "host/reference_files.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tarvo;

// Generates a host folder and reads it back with the host library's own listing and parsing
// functions, so the demo data is judged by the code that will use it. The first test pins the
// check digit functions to known codes; the last one then uses them on every code in the index
// files. Each generating test works in its own temporary folder.
class TestDemoData : public QObject {
    Q_OBJECT
private slots:
    void checkDigits() {
        // Odd positions sum to 14 and count three times, even ones sum to 16: 42 + 16 = 58, and 2
        // more reach 60.
        QCOMPARE(tools::upcACheckDigit("03600029145"), 2);
        // Here the even positions count three times: 20 + 3 * 23 = 89, and 1 more reaches 90.
        QCOMPARE(tools::ean13CheckDigit("400638133393"), 1);
    }

    void generatesAQueue() {
        QTemporaryDir dir;
        tools::HostOptions options;
        options.orders = 6;
        QString error;
        const QStringList written = tools::generateHost(dir.path() + "/", options, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(written.size() > options.orders); // some orders come in two parts
        auto queue = host::listQueue(dir.path() + "/", "ALL", "");
        // generateHost returns one name per order part, so equal sizes mean that the listing
        // leaves no part out.
        QCOMPARE(queue->size(), written.size());
        for (const QString& name : *queue) {
            auto parsed = host::QueueName::parse(name);
            QVERIFY(parsed);
            // Dropping the four characters of the extension gives the base name that the index
            // file shares.
            QVERIFY(QFile::exists(dir.path() + "/OUT/" + name.chopped(4) + ".IDX"));
        }
        for (const char* file : {"scats.dat", "eu.dat", "area.dat"})
            QVERIFY(QFile::exists(dir.path() + "/" + file));
    }

    // What the demo shows: several pick areas, orders in parts, unit lines,
    // case counts, and every code of each kind with a valid check digit.
    void ordersShowEveryKindOfLine() {
        QTemporaryDir dir;
        QString error;
        const QStringList written = tools::generateHost(dir.path() + "/", {}, &error);
        QSet<QString> areas;
        QSet<qint64> codeTypes;
        int unitLines = 0, fullCases = 0, multiPart = 0;
        for (const QString& name : written) {
            const auto parsed = host::QueueName::parse(name);
            areas << parsed->pickArea;
            // Counting second parts counts an order in several parts once, even when it has three.
            multiPart += parsed->partNumber == 2;
            const QStringList lines = readLines(dir.path() + "/OUT/" + name);
            // Leaves out the first line and the totals line at the end: of 5 lines, mid(1, 3)
            // keeps the second to the fourth.
            for (const QString& line : lines.mid(1, lines.size() - 2)) {
                const auto f = host::parseDetail(line);
                QVERIFY2(f[17].toInt() >= 1, qPrintable(line));
                unitLines += f[13] == u"U";
                // Fields 12 and 17 are compared as text: "12" and "12" count, while "1" and "1" do
                // not, since a count of 1 would make the match trivial.
                fullCases += f[13].isEmpty() && f[12] == f[17] && f[17] != u"1";
            }
            QVERIFY(host::isTotalsLine(lines.last()));
            for (const QString& line : readLines(dir.path() + "/OUT/" + name.chopped(4) + ".IDX")) {
                const auto f = host::parseUPC(line);
                const QString code = f[0];
                codeTypes << f[2].toLongLong();
                QVERIFY2(code.size() == 12 || code.size() == 13, qPrintable(code));
                // The last digit is the check digit, so it is left out of the calculation: 11
                // digits go in for a UPC-A code, 12 for an EAN-13.
                const int check = code.size() == 12 ? tools::upcACheckDigit(code.left(11))
                                                    : tools::ean13CheckDigit(code.left(12));
                QCOMPARE(check, code.back().digitValue());
                // Comparing the two conditions tests both directions: a type 2 code must have 13
                // digits, and a code of 13 digits must be type 2.
                QCOMPARE(f[2] == u"2", code.size() == 13); // case codes are the EAN-13s
            }
        }
        QCOMPARE(areas.size(), 3);
        QVERIFY(multiPart >= 2);
        QVERIFY(unitLines > 0 && fullCases > 0);
        // The sets were gathered over all parts. This equality fails for a missing type and also
        // for an unexpected fourth one.
        QCOMPARE(codeTypes, (QSet<qint64>{0, 1, 2}));
        const QStringList users = readLines(dir.path() + "/eu.dat");
        QCOMPARE(users.size(), tools::demoUsers().size());
        QVERIFY(users.filter("E ADMIN~").size() == 1);
    }

private:
    static QStringList readLines(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Splitting with host::hostLines makes the tests see the same line ends as the library.
        return host::hostLines(file.readAll());
    }
};

QTEST_GUILESS_MAIN(TestDemoData)
#include "test_demo_data.moc"
