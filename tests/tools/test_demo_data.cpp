// The demo host generator: valid check digits, and a queue the station lists.

#include "host_generator.h"
#include "queue.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tarvo;

class TestDemoData : public QObject {
    Q_OBJECT
private slots:
    void checkDigits() {
        QCOMPARE(tools::upcACheckDigit("03600029145"), 2);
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
        QCOMPARE(queue->size(), written.size());
        for (const QString& name : *queue) {
            auto parsed = host::parseOrderFileName(name);
            QVERIFY(parsed);
            QVERIFY(QFile::exists(dir.path() + "/OUT/" + name.chopped(4) + ".IDX"));
        }
        for (const char* file : {"scats.dat", "eu.dat", "area.dat"})
            QVERIFY(QFile::exists(dir.path() + "/" + file));
    }
};

QTEST_GUILESS_MAIN(TestDemoData)
#include "test_demo_data.moc"
