// The named reads of the order in hand: the header row, the sums of the
// lines by sales category, and the lines written since the list last looked.

#include "store/line_reader.h"
#include "store/order_lines.h"
#include "support/station_fixture.h"

#include <QtTest>

using namespace tarvo;
using testing::StationFolder;

class TestOrderLines : public QObject {
    Q_OBJECT
private slots:
    void missingHeader() {
        StationFolder folder;
        folder.addSampleOrder();
        auto db = folder.db();
        QVERIFY(store::readOrderHeader(db, StationFolder::sampleOrder));
        const auto none = store::readOrderHeader(db, 99);
        QVERIFY(!none);
        QCOMPARE(none.failure().text(), QStringLiteral("3021 No header row for order 99"));
    }

    // Categories 0 to 12 have slots; 13, -1 and Null have none and are left
    // out. A Null quantity counts as 0; other orders do not count.
    void categorySums() {
        StationFolder folder;
        folder.exec("INSERT INTO Order_Detail (Order_Number, Sales_Category, Quantity_Ordered, "
                    "Quantity_Shipped) VALUES (5, 0, 1, 0), (5, 1, 2.25, 2), (5, 1, 0.75, NULL),"
                    "(5, 2, 3, 3), (5, 12, 4.5, 1), (5, 13, 100, 100), (5, -1, 100, 100),"
                    "(5, NULL, 100, 100), (5, 2, NULL, 1), (6, 1, 50, 50)");
        auto db = folder.db();
        const auto ordered = store::sumLineQuantities(db, 5, store::LineQuantity::Ordered);
        QVERIFY(ordered);
        QCOMPARE(ordered->categoryPieces[0].toString(), QStringLiteral("1"));
        QCOMPARE(ordered->categoryPieces[1].toString(), QStringLiteral("3"));
        QCOMPARE(ordered->categoryPieces[2].toString(), QStringLiteral("3"));
        QCOMPARE(ordered->categoryPieces[12].toString(), QStringLiteral("4.5"));
        QCOMPARE(ordered->otherPieces.toString(), QStringLiteral("7.5"));
        const auto shipped = store::sumLineQuantities(db, 5, store::LineQuantity::Shipped);
        QCOMPARE(shipped->categoryPieces[1].toString(), QStringLiteral("2"));
        QCOMPARE(shipped->otherPieces.toString(), QStringLiteral("5"));
    }

    // A line written again is named once, where it was first written; the
    // writes that need the whole list again are one -1 among them.
    void writtenLinesOnce() {
        StationFolder folder;
        folder.exec("INSERT INTO Order_Detail (Order_Number, Line_Number, Quantity_Shipped) "
                    "VALUES (5, 1, 0), (5, 2, 0), (5, 3, 0)");
        auto db = folder.db();
        auto writes = store::LineWrites::install(db);
        QVERIFY(writes);
        for (const char* sql : {"UPDATE Order_Detail SET Quantity_Shipped=1 WHERE rowid=3",
                                "UPDATE Order_Detail SET Quantity_Shipped=2 WHERE rowid=1",
                                "UPDATE Order_Detail SET Quantity_Shipped=3 WHERE rowid=3"})
            QVERIFY(db.exec(QString::fromLatin1(sql)));
        auto taken = writes->take();
        QVERIFY(taken);
        QCOMPARE(*taken, (QList<qint64>{3, 1}));
        QVERIFY(db.exec(QStringLiteral("UPDATE Order_Detail SET Line_Number=Line_Number+10")));
        taken = writes->take();
        QVERIFY(taken);
        QCOMPARE(taken->size(), 4);
        QCOMPARE(QSet<qint64>(taken->begin(), taken->end()), (QSet<qint64>{-1, 1, 2, 3}));
        taken = writes->take();
        QVERIFY(taken && taken->isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestOrderLines)
#include "test_order_lines.moc"
