// Names in the host and program folders that try to lead the station
// elsewhere: path characters in a queue name, a folder named like an order
// file, links to a file outside. Whatever the names, the station reads and
// writes only the regular files of its own folders.

#include "station/finalize_flow.h"
#include "station/host_steps.h"
#include "station/order_completion.h"
#include "station/order_queue.h"
#include "station/utilities.h"
#include "support/hosted_station.h"

#include <QDirIterator>
#include <QtTest>

using namespace tarvo;

namespace {

// What no link may bring in: read as an order file, a setting or a return
// file, each puts SECRET where the station would show or store it.
const QByteArray secret = "13~SECRET~SECRET~SECRET~SECRET~SECRET~SECRET~SECRET~SECRET~"
                          "06/01/2026~\r\nLOCSECRET\r\n";
const QString claimedBase = "AAAAA.BBBB.CCCCCCCCCC.0001230101.DDDDDDDD.7_USER00007";

struct ListView : QueueView {
    QStringList listed;
    QStringList previews;
    bool shown = false;
    void showQueue(const QStringList& lines) override { listed = lines; }
    void hideQueue() override {}
    void showPreview(const std::array<QString, 8>& preview, PreviewLight, bool) override {
        previews << QStringList(preview.begin(), preview.end());
        shown = true;
    }
    void hidePreview() override { shown = false; }
    bool previewShown() const override { return shown; }
};

struct Folders : testing::HostedStation {
    QTemporaryDir outsideDir;
    QString secretPath = outsideDir.filePath("secret.txt");

    Folders() {
        auto db = folder.db();
        QVERIFY(store::optionTableCheck(db));
        QVERIFY(store::areaTableCheck(db));
        put(secretPath, secret);
    }
    void link(const QString& path) { QVERIFY(QFile::link(secretPath, path)); }

    // Nothing of the secret reached the station's folders (its store among
    // them), messages or state; the outside folder holds the secret alone.
    void checkSecretKept() {
        for (const QString& dir : {state.appPath, state.hostPath}) {
            QDirIterator files(dir, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                               QDirIterator::Subdirectories);
            while (files.hasNext()) {
                QFile file(files.next());
                QVERIFY(file.open(QIODevice::ReadOnly));
                QVERIFY2(!file.readAll().contains("SECRET"), qPrintable(file.fileName()));
            }
        }
        QVERIFY(!prompt.transcript().join('\n').contains("SECRET"));
        QVERIFY(!state.returnedLocation.contains("SECRET"));
        QCOMPARE(
            QDir(outsideDir.path())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            QStringList({"secret.txt"}));
        QFile kept(secretPath);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), secret);
    }
};

} // namespace

class TestHostPaths : public QObject {
    Q_OBJECT
private slots:
    // Only regular files are orders, and a name is a name: backslashes and
    // dots in it lead nowhere.
    void queueNamesLeadNowhere() {
        Folders f;
        const QString plain = "a\\..\\.BBBB.CCCCCCCCCC.0001230101.DDDDDDDD.7";
        f.put("OUT/" + plain + ".ORD",
              "000123~C1~CORNER MART~~~~~~~06/01/2026~\r\n"
              "123~1~A~A-01~3~P1~2003~ZESTY NUTS~2OZ~12~1.25~1.99~4~~~~0~\r\n");
        f.put("OUT/" + plain + ".IDX", "12345~2003~1~123~\r\n");
        const QString linked = f.state.hostPath + "OUT/AAAAA.BBBB.CCCCCCCCCC.0004560101.DDDDDDDD.7";
        f.link(linked + ".ORD");
        f.link(linked + ".IDX");
        QVERIFY(QDir(f.state.hostPath + "OUT")
                    .mkdir("AAAAA.BBBB.CCCCCCCCCC.0007890101.DDDDDDDD.7.ORD"));

        ListView list;
        OrderQueue queue(f.station, list);
        queue.listOrders();
        QCOMPARE(list.listed, QStringList({"a\\..\\:CCCCCCCCCC:000123:7"}));
        queue.accept();
        QCOMPARE(f.state.orderNumber, 123);
        finalizeOrder(f.station);
        QVERIFY(QFile::exists(f.state.hostPath + "RTN/" + plain + "_USER00007.RTN"));
        QVERIFY(QFileInfo(linked + ".ORD").isSymLink());
        QVERIFY(!list.previews.join('\n').contains("SECRET"));
        f.checkSecretKept();
    }

    // The station finds its own files by name patterns: a pick area that
    // holds pattern characters still stands for itself alone, and releasing
    // the claim leaves the same user's claim of another order where it is.
    void patternCharactersInANameAreCharacters() {
        Folders f;
        const QString mine = "AAAAA.BBBB.CCCCCCCCCC.0001230101.DDDDDDDD.7;*";
        const QString other = "AAAAA.BBBB.CCCCCCCCCC.0000010101.DDDDDDDD.7_USER00007";
        f.put("OUT/" + mine + ".ORD", "000123~C1~CORNER MART~~~~~~~06/01/2026~\r\n");
        f.put("OUT/" + mine + ".IDX");
        f.put("PND/" + other + ".PND");
        f.put("PND/" + other + ".IDX");
        ListView list;
        OrderQueue queue(f.station, list);
        queue.listOrders();
        queue.accept();
        QCOMPARE(f.state.pickArea, QStringLiteral("7;*"));
        QVERIFY(returnHeldOrder(f.station));
        QCOMPARE(f.files("OUT"), QStringList({mine + ".IDX", mine + ".ORD"}));
        QCOMPARE(f.files("PND"), QStringList({other + ".IDX", other + ".PND"}));
    }

    // A link named like a file the station looks for is not followed.
    void linksAreNotFollowed_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("returned location") << "returned";
        QTest::newRow("release of the claim") << "release";
        QTest::newRow("delete temp files") << "purge";
        QTest::newRow("reference data") << "reference";
    }
    void linksAreNotFollowed() {
        QFETCH(QString, operation);
        Folders f;
        f.state.orderNumber = 123;
        const QString host = f.state.hostPath;
        if (operation == "returned") {
            f.link(host + "RTN/AAAAA.BBBB.CCCCCCCCCC.0001230102.DDDDDDDD.7_USER00001.RTN");
            getReturnedStatus(f.station);
        } else if (operation == "release") {
            f.folder.exec("INSERT INTO Order_Header (Order_Number, FileCount, FileCountTotal, "
                          "PickArea, User_Number01) VALUES (123, 1, 1, '7', 7)");
            f.link(host + "PND/" + claimedBase + ".PND");
            f.link(host + "PND/" + claimedBase + ".IDX");
            (void)returnHeldOrder(f.station);
        } else if (operation == "purge") {
            f.link(f.state.appPath + claimedBase + ".PND");
            util_DeleteLocalFiles(f.station);
        } else {
            for (const char* name : {"scats.dat", "eu.dat", "area.dat"})
                f.link(host + name);
            refreshFromHost(f.state, f.station.storeSession(), f.station.dialogs);
        }
        f.checkSecretKept();
    }
};

QTEST_GUILESS_MAIN(TestHostPaths)
#include "test_host_paths.moc"
