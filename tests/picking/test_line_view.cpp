// The order line view without widgets: the line query for each sort, filter
// and display mode, the lazily fetched line list with its current line and
// selection, the detail and information texts, the sums and the filter rules.

#include "picking/line_filter.h"
#include "picking/line_model.h"
#include "picking/order_view.h"
#include "store/order_lines.h"
#include "store/settings.h"
#include "support/station_fixture.h"

#include <QAbstractItemModelTester>
#include <QtTest>

#include <functional>

using namespace tarvo;
using picking::LineModel;
using picking::LineQuery;
using testing::StationFolder;

namespace {

// Asks the model for each row in turn, so it also makes a lazily filled list fetch them all. The
// numbers come back in list order, so one comparison with an expected list checks both which lines
// are shown and how they are sorted.
QList<int> lineNumbers(LineModel& model) {
    QList<int> lines;
    for (int row = 0; row < model.rowCount(); ++row)
        lines << model.line(row).lineNumber.toInt();
    return lines;
}

// Open lines 1 to count of order 9, with the item itemOf gives each, or
// none.
void addOpenLines(const StationFolder& folder, int count,
                  const std::function<qint64(int line)>& itemOf = {}) {
    // The query from lineNumberQuery() asks for the same fixed order 9, so the two must change
    // together. Without itemOf the item is bound as an invalid QVariant, which is stored as Null.
    // A QVERIFY that fails here leaves only this helper: the test is marked as failed, but its
    // caller runs on with the lines uncommitted.
    auto db = folder.db();
    // One transaction holds all the inserts, so that adding thousands of lines costs one commit
    // instead of one for each line.
    QVERIFY(db.transaction());
    for (int line = 1; line <= count; ++line)
        QVERIFY(db.exec("INSERT INTO Order_Detail (Order_Number, Line_Number, Item_Number, "
                        "Confirmed) VALUES (9, ?, ?, 0)",
                        {line, itemOf ? QVariant(itemOf(line)) : QVariant()}));
    QVERIFY(db.commit());
}

// The unconfirmed lines of order 9 by line number.
picking::LineQuery lineNumberQuery() {
    // The display mode is left at its default, which lists unconfirmed lines. Tests rely on this:
    // setting Confirmed=1 makes a line leave the list. While no line has left, row r holds line r
    // + 1.
    picking::LineSelection lines;
    lines.orderNumber = 9;
    lines.sortOrder = store::lineSortFor(3);
    return picking::buildLineQuery(lines);
}

// A line with every field set that the detail texts use. itemDetail() overwrites the confirmed
// flag, the shipped quantity and the delivery code from its data rows; the other values here are
// repeated in its expected texts and must be changed in both places.
picking::OrderLine openLine() {
    picking::OrderLine line;
    line.description = "CHIPS & DIP";
    line.pack = "24";
    line.size = "1OZ";
    line.itemNumber = 2002;
    line.section = "A";
    line.location = "A-10";
    line.quantityOrdered = 2.0;
    line.deliveryCode = "";
    line.quantityShipped = 0.0;
    line.confirmed = 0;
    return line;
}

// County and city are taken as QVariant so that a data row can pass Null as well as text.
picking::OrderHeader taxHeader(const QVariant& county, const QVariant& city) {
    picking::OrderHeader header;
    header.taxState = "IL";
    header.taxCounty = county;
    header.taxCity = city;
    return header;
}

} // namespace

// Qt Test runs each private slot as a test of its own, and a slot named with _data fills the table
// for the test of the same name, which then runs once for each row. Tests that need a database
// make their own StationFolder, so none relies on what another has written. Most drive LineModel
// with a query from buildLineQuery and compare it with fixed rows or with a second, freshly loaded
// model; the others call the text, sum and filter functions directly.
class TestLineView : public QObject {
    Q_OBJECT
private slots:
    // The query text with its parameters, and the lines it lists from the
    // sample order.
    void lineQuery_data() {
        using picking::SalesCategories;
        // The values of each row below are streamed in the order of these columns and must have
        // the column's type, or Qt Test stops the run.
        QTest::addColumn<QString>("sort");
        QTest::addColumn<SalesCategories>("categories");
        QTest::addColumn<QVariant>("section"); // invalid: no section filter
        QTest::addColumn<int>("display");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QString>("orderBy");
        QTest::addColumn<QList<int>>("lines");
        // This is the sort as the settings keep it, while the next text is what the query must
        // make of it: the same columns, each compared without regard to case.
        const QString bySection = store::lineSortFor(0);
        const QString bySectionCaseBlind = "SECTION COLLATE NOCASE, LOCATION COLLATE NOCASE, "
                                           "DESCRIPTION COLLATE NOCASE";
        // Must be the number StationFolder::sampleOrder has, since the test builds its query with
        // that one and compares the bound parameters with this list.
        const QVariantList order{4711};
        const SalesCategories all = SalesCategories::all();
        // Display 2 asks for IS NOT 1 rather than <>1: in SQL a comparison with Null is not true,
        // so <>1 would drop lines whose Confirmed is Null, while IS NOT 1 keeps them.
        QTest::newRow("section sort, unconfirmed lines")
            << bySection << all << QVariant() << 2 << "Order_Number=? AND Confirmed IS NOT 1"
            << order << bySectionCaseBlind << QList<int>{6, 3, 2, 1};
        QTest::newRow("description sort, all lines")
            << store::lineSortFor(1) << all << QVariant() << 0 << "Order_Number=?" << order
            << "DESCRIPTION COLLATE NOCASE" << QList<int>{6, 4, 5, 2, 1, 3};
        QTest::newRow("category sort, confirmed lines")
            << store::lineSortFor(2) << all << QVariant() << 1 << "Order_Number=? AND Confirmed=1"
            << order << "SALES_CATEGORY, DESCRIPTION COLLATE NOCASE" << QList<int>{5, 4};
        QTest::newRow("line sort, exceptions")
            << store::lineSortFor(3) << all << QVariant() << 3
            << "Order_Number=? AND Exception_Code<>0" << order << "LINE_NUMBER" << QList<int>{5};
        // A single category is bound as a parameter, placed after the order number to match the
        // order of the placeholders.
        QTest::newRow("one category")
            << store::lineSortFor(3) << SalesCategories::only(3) << QVariant() << 0
            << "Order_Number=? AND SALES_CATEGORY=?" << QVariantList{4711, 3} << "LINE_NUMBER"
            << QList<int>{2, 3, 6};
        QTest::newRow("all but cigarettes")
            << store::lineSortFor(3) << SalesCategories::allButCigarettes() << QVariant() << 0
            << "Order_Number=? AND SALES_CATEGORY<>1" << order << "LINE_NUMBER"
            << QList<int>{2, 3, 4, 5, 6};
        // Conditions are joined in a fixed order: order, category, section, display mode. The
        // parameters are bound by position, so they have to follow the same order.
        QTest::newRow("one category, one section")
            << store::lineSortFor(3) << SalesCategories::only(3) << QVariant("A") << 0
            << "Order_Number=? AND SALES_CATEGORY=? AND Section=? COLLATE NOCASE"
            << QVariantList{4711, 3, "A"} << "LINE_NUMBER" << QList<int>{2, 3, 6};
        QTest::newRow("one section, unconfirmed")
            << store::lineSortFor(3) << all << QVariant("A") << 2
            << "Order_Number=? AND Section=? COLLATE NOCASE AND Confirmed IS NOT 1"
            << QVariantList{4711, "A"} << "LINE_NUMBER" << QList<int>{2, 3, 6};
        // A valid QVariant turns the section filter on, where the QVariant() of other rows leaves
        // the condition out altogether.
        QTest::newRow("no section") << store::lineSortFor(3) << all << QVariant("") << 0
                                    << "Order_Number=? AND Section=? COLLATE NOCASE"
                                    << QVariantList{4711, ""} << "LINE_NUMBER" << QList<int>{4};
        // Since the section is bound, its quotes are plain characters and no line has such a
        // section. Pasted into the statement, the same text would end the literal early and add a
        // condition that is true for every line.
        QTest::newRow("section text stays a value")
            << store::lineSortFor(3) << all << QVariant("A' OR ''='") << 0
            << "Order_Number=? AND Section=? COLLATE NOCASE" << QVariantList{4711, "A' OR ''='"}
            << "LINE_NUMBER" << QList<int>{};
        // A sort that is not the station's, or a category it does not have,
        // sets no condition.
        QTest::newRow("foreign values are not used")
            << "LINE_NUMBER; DELETE FROM UPC" << SalesCategories::only(13) << QVariant() << 0
            << "Order_Number=?" << order << bySectionCaseBlind << QList<int>{4, 6, 3, 2, 5, 1};
    }
    // Checks each query twice: its text against the expected parts, then the lines it really
    // lists. A condition that reads well but picks the wrong lines fails in the second half.
    void lineQuery() {
        QFETCH(QString, sort);
        QFETCH(picking::SalesCategories, categories);
        QFETCH(QVariant, section);
        QFETCH(int, display);
        QFETCH(QString, where);
        QFETCH(QVariantList, params);
        QFETCH(QString, orderBy);
        QFETCH(QList<int>, lines);
        StationFolder folder;
        folder.addSampleOrder();
        picking::LineSelection selection;
        selection.orderNumber = StationFolder::sampleOrder;
        selection.displayMode = display;
        selection.sortOrder = sort;
        selection.filter.categories = categories;
        // The filter's section is an optional; it stays unset for an invalid variant, and only
        // then does the query carry no section condition.
        if (section.isValid())
            selection.filter.section = section.toString();
        const auto query = picking::buildLineQuery(selection);
        // Takes the statement apart into its conditions and its sort. The pattern also demands
        // that every sort ends in rowid, which gives lines with equal sort values a fixed order.
        // The dot does not match a line break, so the statement has to stay on one line.
        const QRegularExpressionMatch parts =
            QRegularExpression("^SELECT .* WHERE (.*) ORDER BY (.*), rowid$").match(query.sql);
        QVERIFY2(parts.hasMatch(), qPrintable(query.sql));
        QCOMPARE(parts.captured(1), where);
        QCOMPARE(parts.captured(2), orderBy);
        QCOMPARE(query.params, params);
        LineModel model;
        const auto loaded = model.load(folder.dbPath(), query);
        QVERIFY2(loaded, qPrintable(loaded.failure().text()));
        QCOMPARE(lineNumbers(model), lines);
    }

    // A long order is counted whole at once and its lines read as they are
    // asked for: finding a line far down reads it and the rows around it.
    // Numbers show as plain digits.
    void fetchesLazily() {
        StationFolder folder;
        {
            auto db = folder.db();
            QVERIFY(db.transaction());
            for (int line = 1; line <= 1000; ++line)
                QVERIFY(db.exec("INSERT INTO Order_Detail (Order_Number, Line_Number, "
                                "Item_Number, Quantity_Ordered, Confirmed) VALUES (9, ?, ?, ?, 0)",
                                {line, 1000000 + line, line * 1.5}));
            QVERIFY(db.commit());
        }
        picking::LineSelection selection;
        // The display mode keeps its default; the lines are inserted as unconfirmed, so all 1000
        // are listed.
        selection.orderNumber = 9;
        selection.sortOrder = store::lineSortFor(3);
        LineModel model;
        // The tester follows the model's signals and checks row counts, indexes and parents at
        // each change, failing the test on a breach. It is attached before the load so that it
        // sees the load as well.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(model.load(folder.dbPath(), picking::buildLineQuery(selection)));
        QCOMPARE(model.rowCount(), 1000);
        QCOMPARE(model.findItem(1000900), 899);
        QCOMPARE(model.line(899).lineNumber, QVariant(900));
        QCOMPARE(model.findLine(901), 900);
        // A line number that arrives as a floating-point value finds the same row as the whole
        // number.
        QCOMPARE(model.findLine(901.0), 900);
        QCOMPARE(model.findItem(42), -1);
        QCOMPARE(model.line(999).itemNumber, QVariant(1001000));
        QCOMPARE(model.columnCount(), 12);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("ORDER"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString());
        QCOMPARE(model.headerData(11, Qt::Horizontal).toString(), QStringLiteral("EXCEPTION"));
        QCOMPARE(model.data(model.index(899, LineModel::Item)).toString(),
                 QStringLiteral("1000900"));
        QCOMPARE(model.data(model.index(0, LineModel::Ordered)).toString(), QStringLiteral("1.5"));
        QCOMPARE(model.data(model.index(1, LineModel::Ordered)).toString(), QStringLiteral("3"));
        QCOMPARE(model.data(model.index(0, LineModel::Shipped)).toString(), QString());
    }

    // A line asked for by itself, as a scan asks for the line it moved to,
    // is read alone; the view then reads the rest of the rows around it,
    // also after lines left the list, and every row shows its own line.
    void lineAloneThenTheRowsAroundIt() {
        StationFolder folder;
        // The item is derived from the line number, so a row that shows another line's values is
        // noticed at once.
        addOpenLines(folder, 300, [](int line) { return 7000 + line; });
        const LineQuery byLine = lineNumberQuery();
        LineModel model;
        QVERIFY(model.load(folder.dbPath(), byLine));
        QCOMPARE(model.line(100).itemNumber, QVariant(7101));
        // This is the connection the list reads through. Writes made on it are known to the model,
        // so the next load can take them in without reading the whole list.
        store::Database* db = model.database(folder.dbPath()).value();
        QVERIFY(db->exec("UPDATE Order_Detail SET Confirmed=1 WHERE Line_Number IN (3, 150)"));
        QVERIFY(model.load(folder.dbPath(), byLine));
        QCOMPARE(model.rowCount(), 298);
        QCOMPARE(model.line(200).itemNumber, QVariant(7203));
        for (int row = 0; row < model.rowCount(); ++row) {
            const int line = row + 1 + (row >= 2) + (row >= 148);
            QCOMPARE(model.data(model.index(row, LineModel::Line)).toInt(), line);
            QCOMPARE(model.data(model.index(row, LineModel::Item)).toLongLong(), 7000 + line);
        }
    }

    // Loading the same query again re-reads only the lines written through
    // the list's own connection; a line that joins the list, a change of
    // keys, an added line or a write by another connection reads it afresh.
    // Either way the list is the one a fresh load gives.
    void reloadReadsWhatWasWritten_data() {
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("afresh");
        QTest::addColumn<QList<int>>("lines");
        // The first placeholder takes the assignment and the second the line number.
        const QString set = "UPDATE Order_Detail SET %1 WHERE Line_Number=%2";
        // The shipped quantity is neither a condition nor a sort key of this query, so the line
        // keeps its place and only its values are read again.
        QTest::newRow("count on a listed line")
            << true << set.arg("Quantity_Shipped=3").arg(3) << false << QList<int>{6, 3, 2, 1};
        // The line no longer meets the query's condition. Taking its row out leaves the order of
        // the others as it was, so no fresh read is needed.
        QTest::newRow("confirm a listed line")
            << true << set.arg("Confirmed=1").arg(3) << false << QList<int>{6, 2, 1};
        QTest::newRow("reopen a confirmed line")
            << true << set.arg("Confirmed=0").arg(4) << true << QList<int>{4, 6, 3, 2, 1};
        QTest::newRow("move a line")
            << true << set.arg("Section='C'").arg(6) << true << QList<int>{3, 2, 1, 6};
        QTest::newRow("add a line")
            << true
            << "INSERT INTO Order_Detail (Order_Number, Line_Number, Section, Confirmed) "
               "VALUES (4711, 7, 'A', 0)"
            << true << QList<int>{7, 6, 3, 2, 1};
        // The same change as in the second row and the same resulting list, but the model cannot
        // tell which lines a foreign connection wrote and has to read everything again.
        QTest::newRow("another connection confirms")
            << false << set.arg("Confirmed=1").arg(3) << true << QList<int>{6, 2, 1};
    }
    void reloadReadsWhatWasWritten() {
        QFETCH(bool, own);
        QFETCH(QString, sql);
        QFETCH(bool, afresh);
        QFETCH(QList<int>, lines);
        StationFolder folder;
        folder.addSampleOrder();
        picking::LineSelection selection;
        selection.orderNumber = StationFolder::sampleOrder;
        selection.sortOrder = store::lineSortFor(0);
        const auto query = picking::buildLineQuery(selection);
        LineModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(model.load(folder.dbPath(), query));
        // The generation changes when the list is read afresh and stays the same when a load keeps
        // its rows, which makes it the means to tell the two kinds of load apart.
        const quint64 generation = model.generation();
        if (own)
            QVERIFY(model.database(folder.dbPath()).value()->exec(sql));
        else
            folder.exec(sql);
        QVERIFY(model.load(folder.dbPath(), query));
        QCOMPARE(model.generation() != generation, afresh);
        QCOMPARE(lineNumbers(model), lines);
        // A second model that has no earlier state serves as the reference. Comparing every cell,
        // not just the line numbers, catches a row that stayed in place with old values.
        LineModel fresh;
        QVERIFY(fresh.load(folder.dbPath(), query));
        for (int row = 0; row < fresh.rowCount(); ++row)
            for (int column = 0; column < LineModel::ColumnCount; ++column)
                QCOMPARE(model.data(model.index(row, column)),
                         fresh.data(fresh.index(row, column)));
    }

    // Lines read after a write that the list has not taken in yet would
    // not line up with it: the next load reads the list afresh.
    void fetchBeforeReloadAfterWrite() {
        StationFolder folder;
        addOpenLines(folder, 150);
        const LineQuery byLine = lineNumberQuery();
        LineModel model;
        QVERIFY(model.load(folder.dbPath(), byLine));
        QVERIFY(model.database(folder.dbPath())
                    .value()
                    ->exec("UPDATE Order_Detail SET Confirmed=1 WHERE Line_Number=10"));
        QCOMPARE(model.line(140).lineNumber, QVariant(141));
        // Noted after the row was read, so a change seen below comes from the load alone.
        // Confirming a listed line would otherwise let the load keep its rows.
        const quint64 generation = model.generation();
        QVERIFY(model.load(folder.dbPath(), byLine));
        QVERIFY(model.generation() != generation);
        QCOMPARE(model.findLine(150), 148);
        QCOMPARE(model.rowCount(), 149);
        QCOMPARE(model.findLine(10), -1);
    }

    // Finding a row by item, line number or rowid gives the row a search
    // from the top gives, while lines leave the list one by one, when a
    // line's item changes and when an item stands on several lines.
    void findsRowsAsLinesLeave() {
        StationFolder folder;
        // Items repeat every 7 lines, so most items stand on several.
        addOpenLines(folder, 60, [](int line) { return 500 + line % 7; });
        const LineQuery byLine = lineNumberQuery();
        LineModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(model.load(folder.dbPath(), byLine));
        // Checks the model's searches against a plain walk over its rows, so the expected result
        // does not depend on any index the model keeps.
        auto findsAsFromTheTop = [&model] {
            QHash<qint64, int> firstOfItem;
            // Walks from the bottom up, so that for an item on several lines the topmost row is
            // stored last and wins.
            for (int row = model.rowCount() - 1; row >= 0; --row) {
                firstOfItem[model.line(row).itemNumber.toLongLong()] = row;
                if (model.findLine(model.line(row).lineNumber) != row ||
                    model.findRowId(model.rowId(row)) != row)
                    return false;
            }
            for (qint64 item = 499; item <= 508; ++item)
                if (model.findItem(item) != firstOfItem.value(item, -1))
                    return false;
            return true;
        };
        QVERIFY(findsAsFromTheTop());
        store::Database* db = model.database(folder.dbPath()).value();
        // Lines leave from the top, the middle and the end, each load keeping
        // the rows it has; once a line also takes another item, which reads
        // the list afresh.
        for (const int line : {1, 30, 60, 8, 2, 31, 59, 15, 22, 29}) {
            const quint64 generation = model.generation();
            QVERIFY(db->exec("UPDATE Order_Detail SET Confirmed=1 WHERE Line_Number=?", {line}));
            if (line == 22)
                QVERIFY(db->exec("UPDATE Order_Detail SET Item_Number=508 WHERE Line_Number=40"));
            QVERIFY(model.load(folder.dbPath(), byLine));
            // Only the round that also changes an item may read afresh. This keeps the test from
            // passing merely because every load starts over.
            QCOMPARE(model.generation() != generation, line == 22);
            QCOMPARE(model.findLine(line), -1);
            QVERIFY2(findsAsFromTheTop(), qPrintable(QString::number(line)));
        }
        QCOMPARE(model.rowCount(), 50);
        QCOMPARE(model.findItem(508), model.findLine(40));
    }

    // A load of the first rows has the list's length at once and reads
    // where the rest stand at the first call that needs them: whichever
    // comes first finds what a full load finds, and the list is then the one
    // a full load gives. A write by another connection before the rest is
    // read makes the next load read afresh.
    void firstRowsThenTheRest_data() {
        // Names the call that is made first after the short load, while the rest of the rows is
        // still unread.
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("written");
        QTest::newRow("item far down") << "item" << false;
        QTest::newRow("line far down") << "line" << false;
        QTest::newRow("rowid far down") << "rowid" << false;
        QTest::newRow("key of a row far down") << "key" << false;
        QTest::newRow("values of a row far down") << "values" << false;
        QTest::newRow("the rest read at once") << "all" << false;
        QTest::newRow("written meanwhile") << "line" << true;
    }
    void firstRowsThenTheRest() {
        QFETCH(QString, first);
        QFETCH(bool, written);
        StationFolder folder;
        // Items repeat every 7 lines: a search must find the first of them.
        addOpenLines(folder, 300, [](int line) { return 500 + line % 7; });
        const LineQuery byLine = lineNumberQuery();
        // Loaded before any write, this model is the reference for the searches below and has to
        // be loaded again where another connection writes.
        LineModel full;
        QVERIFY(full.load(folder.dbPath(), byLine));
        LineModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The last argument equals the number of lines just added, and the row count has to match
        // it right after the call.
        QVERIFY(model.loadFirstRows(folder.dbPath(), byLine, 300));
        QCOMPARE(model.rowCount(), 300);
        QCOMPARE(model.currentLine()->lineNumber, QVariant(1));
        QCOMPARE(model.rowId(63), full.rowId(63));
        // The write falls between reading the first rows and reading the rest, so the two parts
        // would come from different states of the database.
        if (written)
            folder.exec("UPDATE Order_Detail SET Confirmed=1 WHERE Line_Number=2");
        // One branch runs in each data row. The comparisons further down use all the searches, so
        // they alone could not show that a given call works when it is the first to come.
        if (first == "item")
            QCOMPARE(model.findItem(504), full.findItem(504));
        else if (first == "line")
            QCOMPARE(model.line(model.findLine(250)).lineNumber, QVariant(250));
        else if (first == "rowid")
            QCOMPARE(model.findRowId(full.rowId(280)), 280);
        else if (first == "key")
            QCOMPARE(model.rowId(200), full.rowId(200));
        else if (first == "values")
            QCOMPARE(model.line(299).lineNumber, QVariant(300));
        else
            model.readAllKeys();
        if (written) {
            QVERIFY(model.load(folder.dbPath(), byLine));
            QVERIFY(full.load(folder.dbPath(), byLine));
        }
        QCOMPARE(model.rowCount(), full.rowCount());
        for (int row = 0; row < full.rowCount(); ++row) {
            QCOMPARE(model.rowId(row), full.rowId(row));
            QCOMPARE(model.findLine(full.line(row).lineNumber), row);
        }
        for (qint64 item = 500; item <= 506; ++item)
            QCOMPARE(model.findItem(item), full.findItem(item));
    }

    // The rows a load of the first rows left are read a slice at a time as
    // the event loop turns, from where the last slice ended; a call that
    // needs them before the last turn reads the rest at once. A write by
    // another connection between the turns makes the next load read afresh.
    // Turns held wait until they are let go.
    void restReadInTurns_data() {
        // Says what happens after the first turn and before the remaining ones.
        QTest::addColumn<QString>("between");
        QTest::newRow("only turns") << "";
        QTest::newRow("held, then let go") << "held";
        QTest::newRow("line far down") << "line";
        QTest::newRow("item far down") << "item";
        QTest::newRow("written by another connection") << "written";
    }
    void restReadInTurns() {
        QFETCH(QString, between);
        StationFolder folder;
        // Large enough that one turn does not finish the list, which the check for pending rows
        // after the first turn depends on.
        const int lines = 9000;
        addOpenLines(folder, lines, [](int line) { return 500 + line % 7; });
        const LineQuery byLine = lineNumberQuery();
        LineModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Set before the load, so that in the held case not even the first turn gets to read rows.
        model.holdIdleTurns(between == "held");
        QVERIFY(model.loadFirstRows(folder.dbPath(), byLine, lines));
        // Delivers the events waiting for the model without running an event loop, so the test
        // decides when the model gets a turn and what happens in between.
        QCoreApplication::sendPostedEvents(&model);
        QCOMPARE(model.rowCount(), lines);
        QVERIFY(model.restPending());
        // Ten turns are enough to finish the list when they are not held, as the loop further down
        // shows. Rows still pending after as many held turns therefore prove that the hold works.
        if (between == "held") {
            for (int turn = 0; turn < 10; ++turn)
                QCoreApplication::sendPostedEvents(&model);
            QVERIFY(model.restPending());
            model.holdIdleTurns(false);
        } else if (between == "line")
            QCOMPARE(model.findLine(8500), 8499);
        else if (between == "item")
            QCOMPARE(model.findItem(503), 2);
        else if (between == "written")
            folder.exec("UPDATE Order_Detail SET Confirmed=1 WHERE Line_Number=2");
        // Where a search has already read the rest, turns that are still queued must leave the
        // list as it is.
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::sendPostedEvents(&model);
        QCOMPARE(model.rowCount(), lines);
        QVERIFY(!model.restPending());
        if (between == "written")
            QVERIFY(model.load(folder.dbPath(), byLine));
        // Loaded after any write, so it shows the database as it now stands and can serve as the
        // reference for every data row.
        LineModel full;
        QVERIFY(full.load(folder.dbPath(), byLine));
        QCOMPARE(model.rowCount(), full.rowCount());
        for (int row = 0; row < full.rowCount(); ++row)
            QCOMPARE(model.rowId(row), full.rowId(row));
        for (const int line : {1, 3, 4200, 8999, 9000})
            QCOMPARE(model.findLine(line), full.findLine(line));
        for (qint64 item = 500; item <= 506; ++item)
            QCOMPARE(model.findItem(item), full.findItem(item));
    }

    // The current line is the first row after every load, the selection
    // empty; setCurrentSelection drops the oldest mark.
    void currentLineAndSelection() {
        StationFolder folder;
        folder.addSampleOrder();
        picking::LineSelection selection;
        selection.orderNumber = StationFolder::sampleOrder;
        // Lists all six lines of the sample order, so that the row numbers below exist.
        selection.displayMode = 0;
        selection.sortOrder = store::lineSortFor(3);
        LineModel model;
        // Connected before the load, because the load itself must report the new current row, and
        // do so just once.
        QSignalSpy moved(&model, &LineModel::currentRowChanged);
        QVERIFY(model.load(folder.dbPath(), picking::buildLineQuery(selection)));
        QCOMPARE(model.currentRow(), 0);
        QCOMPARE(moved.size(), 1);
        model.addToSelection(1);
        model.addToSelection(3);
        // The marks are 1 and 3 when row 4 becomes current. setCurrentSelection() then adds 4 and
        // drops 1, the mark set first, which leaves 3 and 4.
        model.setCurrentRow(4);
        model.setCurrentSelection();
        QCOMPARE(model.selection(), QList<int>({3, 4}));
        QCOMPARE(model.currentLine()->itemNumber.toInt(), 5005);
        model.setCurrentRow(99); // past the end: no current line
        QCOMPARE(model.currentRow(), -1);
        // Loading the same query again takes the current row from -1 back to 0 and clears the
        // marks, though no line has changed.
        QVERIFY(model.load(folder.dbPath(), picking::buildLineQuery(selection)));
        QCOMPARE(model.currentRow(), 0);
        QVERIFY(model.selection().isEmpty());
        // An order without lines loads without failure, but it has no first row to go to, so the
        // current row is -1. currentLine() must be tested before it is dereferenced.
        selection.orderNumber = 1;
        QVERIFY(model.load(folder.dbPath(), picking::buildLineQuery(selection)));
        QVERIFY(model.isEmpty());
        QCOMPARE(model.currentRow(), -1);
        QVERIFY(!model.currentLine());
    }

    void itemDetail_data() {
        QTest::addColumn<QVariant>("confirmed");
        QTest::addColumn<QVariant>("shipped");
        QTest::addColumn<QVariant>("delivery");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("shippedText"); // empty: hidden
        QTest::addColumn<bool>("unit");
        QTest::addColumn<QString>("caption");
        // For a confirmed line the quantity is labelled Confirmed instead of Shipped Qty, and the
        // button resets the line rather than overriding it.
        QTest::newRow("confirmed") << QVariant(1) << QVariant(1.5) << QVariant("") << ""
                                   << "Confirmed: 1.5" << false << "Reset";
        QTest::newRow("open, some shipped") << QVariant(0) << QVariant(2.0) << QVariant("") << ""
                                            << "Shipped Qty: 2" << false << "Override";
        QTest::newRow("open, none shipped") << QVariant(0) << QVariant(0.0) << QVariant("") << ""
                                            << "" << false << "Override";
        // A Null quantity counts as nothing shipped, so the text is hidden as it is for 0.
        QTest::newRow("open, shipped Null") << QVariant(0) << QVariant() << QVariant("") << ""
                                            << "" << false << "Override";
        QTest::newRow("unit line") << QVariant(0) << QVariant(0.0) << QVariant("U") << "U"
                                   << "" << true << "Override";
        // Blanks around the code do not matter for recognising a unit line, but the marker shows
        // the code as it is stored.
        QTest::newRow("unit code with blanks")
            << QVariant(0) << QVariant(0.0) << QVariant(" U ") << " U "
            << "" << true << "Override";
        // A Null confirmed flag counts as open, so the caption is the one for open lines. A Null
        // code makes no unit line.
        QTest::newRow("Null code") << QVariant() << QVariant(0.0) << QVariant() << ""
                                   << "" << false << "Override";
        QTest::newRow("other code") << QVariant(0) << QVariant(0.0) << QVariant("C") << ""
                                    << "" << false << "Override";
    }
    void itemDetail() {
        QFETCH(QVariant, confirmed);
        QFETCH(QVariant, shipped);
        QFETCH(QVariant, delivery);
        QFETCH(QString, marker);
        QFETCH(QString, shippedText);
        QFETCH(bool, unit);
        QFETCH(QString, caption);
        // Starts from the same line each time and replaces just the three fields the data rows
        // vary.
        auto line = openLine();
        line.confirmed = confirmed;
        line.quantityShipped = shipped;
        line.deliveryCode = delivery;
        const auto detail = picking::itemDetailFor(line);
        // The ampersand comes through single, as it is in the order data.
        QCOMPARE(detail.texts[0], QStringLiteral("CHIPS & DIP"));
        QCOMPARE(detail.texts[1], QStringLiteral("Pack: 24   Size: 1OZ   Item: 2002"));
        QCOMPARE(detail.texts[2], QStringLiteral("ORDERED: "));
        QCOMPARE(detail.texts[3], QStringLiteral("2"));
        QCOMPARE(detail.texts[4], marker);
        QCOMPARE(detail.shippedVisible, !shippedText.isEmpty());
        // The text is compared only when it is visible; what it holds while hidden is left open.
        if (detail.shippedVisible)
            QCOMPARE(detail.texts[5], shippedText);
        QCOMPARE(detail.texts[6], QStringLiteral("Sec: A"));
        QCOMPARE(detail.texts[7], QStringLiteral("Loc: A-10"));
        QCOMPARE(detail.unitLine, unit);
        QCOMPARE(detail.manualConfirmCaption, caption);
    }

    void taxLine_data() {
        QTest::addColumn<QVariant>("county");
        QTest::addColumn<QVariant>("city");
        QTest::addColumn<QString>("line");
        // Each part brings its own separator, so when county or city is missing no bar is left
        // hanging at the end or doubled in the middle.
        QTest::newRow("county and city") << QVariant("COOK") << QVariant("CHICAGO")
                                         << "TAX JURISDICTION IL| County:COOK| City:CHICAGO";
        QTest::newRow("county, empty city")
            << QVariant("COOK") << QVariant("") << "TAX JURISDICTION IL| County:COOK";
        QTest::newRow("city only")
            << QVariant("") << QVariant("CHICAGO") << "TAX JURISDICTION IL| City:CHICAGO";
        QTest::newRow("neither") << QVariant("") << QVariant("") << "TAX JURISDICTION IL";
        QTest::newRow("Null") << QVariant() << QVariant() << "TAX JURISDICTION IL";
    }
    void taxLine() {
        QFETCH(QVariant, county);
        QFETCH(QVariant, city);
        QFETCH(QString, line);
        QCOMPARE(picking::taxJurisdictionLine(taxHeader(county, city)), line);
    }

    void orderInformation() {
        StationFolder folder;
        folder.addSampleOrder();
        auto db = folder.db();
        const auto header = store::readOrderHeader(db, StationFolder::sampleOrder);
        QVERIFY(header);
        // Adds up the ordered quantities; the two sums appear in the fifth label below as Cartons
        // and Other.
        const auto ordered =
            store::sumLineQuantities(db, StationFolder::sampleOrder, store::LineQuantity::Ordered);
        // The position in the array tells which label the text belongs to, so both the order and
        // the number of entries are part of what is checked.
        const std::array<QString, 9> expected = {"Order: 4711  03/15/2024",
                                                 "CORNER MART C100",
                                                 "12 MAIN ST",
                                                 "SPRINGFIELD IL 62701",
                                                 "Cartons (Ord): 5  Other (Ord): 8.5",
                                                 "Route: 07 NORTH LOOP",
                                                 "Stop Number: 3",
                                                 "Tax Jurisdiction: IL",
                                                 "Pick Area: A (1 of 2)"};
        QCOMPARE(picking::orderLabels(StationFolder::sampleOrder, *header, *ordered), expected);
        // The title puts the customer code before the name, the other way round from the second
        // label.
        QCOMPARE(picking::orderWindowTitle(*header), QStringLiteral("C100 CORNER MART"));
    }

    // How far the order is counts every line, whatever the list shows.
    void progress() {
        StationFolder folder;
        folder.addSampleOrder();
        auto db = folder.db();
        const auto progress = store::lineProgress(db, StationFolder::sampleOrder);
        QCOMPARE(progress.value(), (store::LineProgress{2, 6}));
        QCOMPARE(picking::progressText(*progress), QStringLiteral("2 of 6 lines"));
        // The singular follows the total and not the number of lines done.
        QCOMPARE(picking::progressText({0, 1}), QStringLiteral("0 of 1 line"));
        // An order without lines gives a default progress value and not a failure.
        QCOMPARE(store::lineProgress(db, 4712).value(), store::LineProgress());
    }

    void sectionFilter() {
        // All Sections always leads the entries, followed by one for each section given. Blanks
        // around a section are cut, so " A " is offered as A.
        QCOMPARE(picking::sectionEntries({QVariant(), "", " A ", "B"}),
                 QStringList({"All Sections", "", "No Section", "A", "B"}));
        StationFolder folder;
        folder.addSampleOrder();
        auto db = folder.db();
        // Each section is listed once, although the six sample lines share three of them.
        QCOMPARE(store::orderSections(db, StationFolder::sampleOrder).value(),
                 QVariantList({"", "A", "B"}));
        const QStringList entries{"All Sections", "No Section", "A"};
        // A kept index is used while it lies within the entries. With three entries 2 is the last
        // valid one, and 3 falls back to 0, which is All Sections.
        QCOMPARE(picking::sectionPreselect(2, entries), 2);
        QCOMPARE(picking::sectionPreselect(3, entries), 0); // kept from a longer list

        // The choice carries a text and a separate optional section. The entry No Section is a
        // wording for the list only and must not end up as the section to look for.
        picking::SectionChoice choice = picking::sectionChoice(1, "No Section");
        QCOMPARE(choice.text, QString());
        QCOMPARE(choice.section, std::optional<QString>(""));
        choice = picking::sectionChoice(2, "A");
        QCOMPARE(choice.text, QStringLiteral("A"));
        QCOMPARE(choice.section, std::optional<QString>("A"));
        // The first entry leaves the section unset, which means no filter, while its text is still
        // kept.
        choice = picking::sectionChoice(0, "All Sections");
        QCOMPARE(choice.text, QStringLiteral("All Sections"));
        QVERIFY(!choice.section);
    }

    // Text compares without regard to letter case, as the host's database
    // does: the sort, the section list and the section filter.
    void textComparesWithoutCase() {
        StationFolder folder;
        folder.addSampleOrder();
        // Compared by character codes, apple would come after Banana, since small letters have
        // higher codes than capitals. The two descriptions therefore tell the two ways of sorting
        // apart.
        folder.exec("UPDATE Order_Detail SET Description = 'apple' WHERE Line_Number = 4");
        folder.exec("UPDATE Order_Detail SET Description = 'Banana', Section = 'b' "
                    "WHERE Line_Number = 5");
        auto db = folder.db();
        QCOMPARE(store::orderSections(db, StationFolder::sampleOrder).value(),
                 QVariantList({"", "A", "B"}));
        picking::LineSelection selection;
        selection.orderNumber = StationFolder::sampleOrder;
        selection.displayMode = 0; // every line
        selection.sortOrder = store::lineSortFor(1);
        LineModel model;
        QVERIFY(model.load(folder.dbPath(), picking::buildLineQuery(selection)));
        QCOMPARE(lineNumbers(model).mid(0, 3), QList<int>({6, 4, 5}));
        selection.filter.section = "B";
        QVERIFY(model.load(folder.dbPath(), picking::buildLineQuery(selection)));
        QCOMPARE(lineNumbers(model), QList<int>({5, 1}));
    }

    void categoryFilter_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("kept"); // categoryFilterIndex when the dialog opens
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("preselect");
        // The index picked in the dialog. It goes to categoriesFor() and is independent of the
        // kept index, which only decides what is preselected.
        QTest::addColumn<int>("chosen");
        using Categories = std::optional<picking::SalesCategories>; // none: unchanged
        using picking::SalesCategories;
        QTest::addColumn<Categories>("categories");
        // In the full menu the index equals the category number from 1 to 12, with all categories
        // at 0 and the non-cigarette entry at 13.
        QStringList all{"All Categories", "01 CIGARETTES"};
        for (int n = 2; n <= 12; ++n)
            all << QStringLiteral("%1 CATEGORY %2").arg(n, 2, 10, QChar('0')).arg(n);
        all << "02-12 NON CIGARETTE";
        // Here index 0 means category 1, while in the full menu it means all categories. An index
        // has a meaning only together with its section.
        QTest::newRow("section 1") << "1" << 0 << QStringList{"01 CIGARETTES"} << 0 << 0
                                   << Categories(SalesCategories::only(1));
        // This section allows one result, so even -1, nothing chosen, gives the non-cigarette
        // filter.
        QTest::newRow("section 2, whatever is chosen")
            << "2" << 0 << QStringList{"02-12 NON CIGARETTE"} << 0 << -1
            << Categories(SalesCategories::allButCigarettes());
        QTest::newRow("section 0, all")
            << "0" << 4 << all << 4 << 0 << Categories(SalesCategories::all());
        QTest::newRow("section 0, category 5")
            << "0" << 0 << all << 0 << 5 << Categories(SalesCategories::only(5));
        QTest::newRow("section 0, non cigarette")
            << "0" << 0 << all << 0 << 13 << Categories(SalesCategories::allButCigarettes());
        // The two uses of -1 differ: as the kept index it falls back to the first entry, as the
        // chosen index it yields no categories, so the filter in force stays.
        QTest::newRow("section 0, kept index out of range")
            << "0" << -1 << all << 0 << -1 << Categories();
        // Without entries there is nothing to preselect, hence -1 instead of 0.
        QTest::newRow("section ALL") << "ALL" << 0 << QStringList{} << -1 << -1 << Categories();
    }
    void filterNotice_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<std::optional<QString>>("section");
        QTest::addColumn<picking::SalesCategories>("categories");
        QTest::addColumn<QString>("categoryText");
        QTest::addColumn<QString>("notice");
        using picking::SalesCategories;
        const std::optional<QString> none;
        QTest::newRow("start-up view") << 2 << none << SalesCategories::all() << "All Categories"
                                       << "";
        QTest::newRow("all items") << 0 << none << SalesCategories::all() << ""
                                   << "Showing: All Items";
        // A mode of -1 is worded just like mode 0.
        QTest::newRow("no mode chosen: every line") << -1 << none << SalesCategories::all() << ""
                                                    << "Showing: All Items";
        // The parts are joined with a bar, the display mode first.
        QTest::newRow("exceptions of a section")
            << 3 << std::optional<QString>("A") << SalesCategories::all() << ""
            << "Showing: Exceptions | Section: A";
        // Mode 2 adds no Showing part, so the notice starts with the section.
        QTest::newRow("lines without a section")
            << 2 << std::optional<QString>("") << SalesCategories::all() << ""
            << "Section: No Section";
        // The category text is used as it is given. The next two rows pass none, and the wording
        // is then made from the categories: the number padded to two digits for one category, a
        // fixed text for all but cigarettes.
        QTest::newRow("one category") << 1 << none << SalesCategories::only(3) << "03 CANDY"
                                      << "Showing: Confirmed Items | Category: 03 CANDY";
        QTest::newRow("one category, no text") << 2 << none << SalesCategories::only(1) << ""
                                               << "Category: 01";
        QTest::newRow("all but cigarettes, no text")
            << 2 << none << SalesCategories::allButCigarettes() << ""
            << "Category: 02-12 NON CIGARETTE";
    }
    void filterNotice() {
        QFETCH(int, mode);
        QFETCH(std::optional<QString>, section);
        QFETCH(picking::SalesCategories, categories);
        QFETCH(QString, categoryText);
        QFETCH(QString, notice);
        QCOMPARE(picking::filterNotice(mode, {categories, section}, categoryText), notice);
    }

    void categoryFilter() {
        QFETCH(QString, section);
        QFETCH(int, kept);
        QFETCH(QStringList, entries);
        QFETCH(int, preselect);
        QFETCH(int, chosen);
        QFETCH(std::optional<picking::SalesCategories>, categories);
        // Indexed by category number, so the names start at 1 and entry 0 is left as it is.
        CategoryNames names;
        names[1] = "CIGARETTES";
        for (int n = 2; n <= 12; ++n)
            names[n] = QStringLiteral("CATEGORY %1").arg(n);
        const auto menu = picking::categoryMenu(section, names, kept);
        QCOMPARE(menu.entries, entries);
        QCOMPARE(menu.preselect, preselect);
        // The same section goes to both functions, because the chosen index refers to the menu
        // made for that section.
        QVERIFY(picking::categoriesFor(section, chosen) == categories);
    }
};

// Runs the tests with a QCoreApplication and without a GUI, which is enough for models, texts and
// posted events. The class with Q_OBJECT is defined in this source file, so the generated moc code
// has to be included after it.
QTEST_GUILESS_MAIN(TestLineView)
#include "test_line_view.moc"
