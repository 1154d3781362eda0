// The order on the main screen without widgets: loading an order file pair,
// the reload, the detail panel, the row change, the sort and filter dialogs
// and the Display dialog, answered by a scripted picker.

#include "support/scripted_station.h"
#include "support/station_fixture.h"

#include <QtTest>

using namespace tarvo;
using testing::StationFolder;

namespace {

// A started station whose tables hold the sample order, resumed as the
// order in hand.
struct Run : testing::ScriptedStation {
    StationFolder folder;

    // Starts the station on the sample order. A section other than ALL is written as option 14
    // after the first start, and the second start makes the station work from that row.
    explicit Run(const QString& workSection = "ALL") {
        folder.addSampleOrder();
        station.startUp(folder.path(), "1.0.0");
        if (workSection != u"ALL") {
            folder.exec("INSERT INTO Options VALUES (14, ?)", {workSection});
            station.startUp(folder.path(), "1.0.0");
        }
        // Forgets the prompts and view calls of the start-up, so a test counts only what it causes
        // itself. The labels and the detail panel filled by then are not reset.
        prompt.records.clear();
        view.calls.clear();
    }

    // Line numbers from the top of the list to the bottom, so one comparison checks both which
    // lines pass the filters and how they are sorted.
    QList<int> lines() {
        QList<int> numbers;
        for (int row = 0; row < station.lines.rowCount(); ++row)
            numbers << station.lines.line(row).lineNumber.toInt();
        return numbers;
    }
    // Needs at least one recorded prompt, since QList::last() must not be called on an empty list.
    // Adding a record can invalidate the reference, so take it after the call that prompts.
    const testing::PromptRecord& lastPrompt() const { return prompt.records.last(); }
};

} // namespace

class TestOrderView : public QObject {
    Q_OBJECT
private slots:
    void refreshShowsTheOrder() {
        Run run;
        QCOMPARE(run.state.orderNumber, StationFolder::sampleOrder);
        run.station.refreshOrderData();
        QCOMPARE(run.prompt.records.size(), 0);
        QCOMPARE(run.lines(), QList<int>({6, 3, 2, 1})); // unconfirmed, by section
        QCOMPARE(run.view.orderLabels[0], QStringLiteral("Order: 4711  03/15/2024"));
        QCOMPARE(run.view.orderLabels[4], QStringLiteral("Cartons (Ord): 5  Other (Ord): 8.5"));
        QCOMPARE(run.view.taxLine, QStringLiteral("TAX JURISDICTION IL| County:SANGAMON"));
        QCOMPARE(run.view.title, QStringLiteral("C100 CORNER MART"));
        QCOMPARE(run.state.bundleCount.toString(), QStringLiteral("2.5"));
        QCOMPARE(run.state.orderLocation, QStringLiteral("DOCK 4"));
        QCOMPARE(run.state.pickArea, QStringLiteral("A"));
        QVERIFY(run.view.detail);
        QCOMPARE(run.view.detail->texts[0], QStringLiteral("ALMONDS"));
        QCOMPARE(run.station.fields.shownItemNumber, 2006);
        QVERIFY(run.station.lines.selection().isEmpty());
        QVERIFY(run.view.scanPanelVisible);
        // Compares the whole list, so an extra view call or a changed order fails here. This
        // depends on Run having cleared the calls made at start-up.
        QCOMPARE(run.view.calls, QStringList({"clearScanEntry", "setScanFocus"}));
    }

    // A start-up that the screen finishes after its first paint shows the
    // resumed order the same, the tax line with it; the ordered sums of the
    // hidden order information come with finishStartUp, and a refresh before
    // it counts them as ever.
    void resumedOrderWithItsSumsAfterThePaint() {
        // The first pass finishes the start-up directly, the second puts a refresh in between.
        // Each pass builds its own folder and station, so nothing carries over.
        for (const bool refreshedFirst : {false, true}) {
            StationFolder folder;
            folder.addSampleOrder();
            // Run cannot be used here: its constructor starts the station at once, and
            // deferUntilPainted() has to come before startUp().
            testing::ScriptedStation run;
            run.station.deferUntilPainted();
            run.station.startUp(folder.path(), "1.0.0");
            QCOMPARE(run.state.orderNumber, StationFolder::sampleOrder);
            QCOMPARE(run.station.lines.rowCount(), 4);
            QCOMPARE(run.view.orderLabels[0], QStringLiteral("Order: 4711  03/15/2024"));
            QCOMPARE(run.view.taxLine, QStringLiteral("TAX JURISDICTION IL| County:SANGAMON"));
            QVERIFY(run.view.detail);
            QCOMPARE(run.view.detail->texts[0], QStringLiteral("ALMONDS"));
            if (refreshedFirst)
                run.station.refreshOrderData();
            run.station.finishStartUp();
            QCOMPARE(run.view.orderLabels[4], QStringLiteral("Cartons (Ord): 5  Other (Ord): 8.5"));
            // Checked a second time because adding the sums must leave the tax line as it was.
            QCOMPARE(run.view.taxLine, QStringLiteral("TAX JURISDICTION IL| County:SANGAMON"));
        }
    }

    void rowChangeSelectsAndShows() {
        Run run;
        run.station.refreshOrderData();
        run.station.listRowChanged(2);
        QCOMPARE(run.station.lines.selection(), QList<int>({2}));
        QCOMPARE(run.view.detail->texts[0], QStringLiteral("CHIPS & DIP"));
        QVERIFY(run.view.detail->unitLine);
        QCOMPARE(run.station.fields.shownItemNumber, 2002);
        QCOMPARE(run.view.calls.last(), QStringLiteral("setScanFocus"));
        run.station.listRowChanged(3);
        run.station.lines.setCurrentRow(1); // moved by a scan
        run.station.setCurrentSelection();
        // Row 2 is gone, so listRowChanged() replaces the selection, while setCurrentSelection()
        // adds the current row to it. The rows stand in the order they were selected, not sorted.
        QCOMPARE(run.station.lines.selection(), QList<int>({3, 1}));
    }

    // A confirmed line leaves the list of unconfirmed lines at the next
    // reload and comes back with "All Items".
    void displayModes() {
        Run run;
        run.station.refreshOrderData();
        // Written straight to the table, so the station learns of it only through the refresh that
        // follows.
        run.folder.exec("UPDATE Order_Detail SET Confirmed=1, Quantity_Shipped=1 "
                        "WHERE Line_Number=6");
        run.station.refreshOrderData();
        QCOMPARE(run.lines(), QList<int>({3, 2, 1}));
        // The answer has to be queued before the call, because displayLines() asks and acts on the
        // reply before it returns.
        run.prompt.choiceAnswers << 0;
        run.station.displayLines();
        const auto& dialog = run.lastPrompt();
        QCOMPARE(dialog.screen, QStringLiteral("resetPrompt"));
        QCOMPARE(dialog.title, QStringLiteral("Reset Order"));
        QCOMPARE(dialog.text, QStringLiteral("Section: All Sections\r\nCategory: "));
        QCOMPARE(dialog.entries,
                 QStringList({"All Items", "Confirmed Items", "Unconfirmed Items", "Exceptions"}));
        // Index 2 is "Unconfirmed Items", the mode in force when the dialog opens. The answer 0
        // then becomes the new display mode.
        QCOMPARE(dialog.preselect, 2);
        QCOMPARE(run.state.lineDisplayMode, 0);
        QCOMPARE(run.lines(), QList<int>({4, 6, 3, 2, 5, 1}));
        QCOMPARE(run.view.detail->texts[5], QStringLiteral("Confirmed: 1.5"));
        QCOMPARE(run.view.detail->manualConfirmCaption, QStringLiteral("Reset"));
        QVERIFY(run.view.calls.contains("restoreItemDetail"));
    }

    // "No Section" filters on the empty section; with the start-up display
    // mode nothing passes, so the panel is hidden.
    void sectionSortAndFilter() {
        Run run;
        run.state.sectionFilterIndex = 9; // kept from a longer list
        run.station.refreshOrderData();
        run.prompt.choiceAnswers << 1;
        run.station.sortLines(Station::LineSort::Section);
        const auto& dialog = run.lastPrompt();
        QCOMPARE(dialog.screen, QStringLiteral("sortPrompt"));
        QCOMPARE(dialog.title, QStringLiteral("Filter Selections"));
        QCOMPARE(dialog.text, QStringLiteral("Section Sort / Filter"));
        QCOMPARE(dialog.entries, QStringList({"All Sections", "No Section", "A", "B"}));
        // The four entries have the indexes 0 to 3, so the kept 9 matches none of them and the
        // dialog falls back to "All Sections".
        QCOMPARE(dialog.preselect, 0);
        QCOMPARE(run.view.activeSort, 0);
        QCOMPARE(run.state.sectionFilterIndex, 1);
        QCOMPARE(run.state.sectionFilterText, QString());
        QVERIFY(run.station.lines.isEmpty());
        QVERIFY(!run.view.detail);
        QCOMPARE(run.station.fields.shownItemNumber, 0);
        run.prompt.choiceAnswers << 0;
        run.station.displayLines();
        QCOMPARE(run.lastPrompt().text, QStringLiteral("Section: \r\nCategory: "));
        QCOMPARE(run.lines(), QList<int>({4}));
    }

    void otherSorts() {
        Run run;
        run.station.refreshOrderData();
        run.station.sortLines(Station::LineSort::Description);
        QCOMPARE(run.view.activeSort, 1);
        QCOMPARE(run.lines(), QList<int>({6, 2, 1, 3}));
        run.station.sortLines(Station::LineSort::Line);
        QCOMPARE(run.view.activeSort, 3);
        QCOMPARE(run.lines(), QList<int>({1, 2, 3, 6}));
        // These two sorts ask nothing, so no answer is queued for them, unlike the section and
        // category sorts.
        QCOMPARE(run.prompt.records.size(), 0);
    }

    // The section goes to Run as the work section, and the answer is the index picked in the
    // dialog. The other columns are the expected number of entries, filter text and list.
    void categoryDialog_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("section 2: never category 1")
            << "2" << 0 << 1 << "02-12 NON CIGARETTE" << QList<int>{6, 2, 3};
        QTest::newRow("section 0: category 3")
            << "0" << 3 << 14 << "03 CATEGORY 3" << QList<int>{6, 2, 3};
        QTest::newRow("section ALL: sorted, unfiltered")
            << "ALL" << -1 << 0 << "" << QList<int>{1, 6, 2, 3};
    }
    void categoryDialog() {
        QFETCH(QString, section);
        QFETCH(int, answer);
        QFETCH(int, entries);
        QFETCH(QString, text);
        QFETCH(QList<int>, lines);
        Run run(section);
        run.station.refreshOrderData();
        run.prompt.choiceAnswers << answer;
        run.station.sortLines(Station::LineSort::Category);
        QCOMPARE(run.lastPrompt().text, QStringLiteral("Category Sort / Filter"));
        QCOMPARE(run.lastPrompt().entries.size(), entries);
        QCOMPARE(run.state.categoryFilterText, text);
        QCOMPARE(run.station.fields.lineSortOrder, QStringLiteral("SALES_CATEGORY, DESCRIPTION"));
        QCOMPARE(run.view.activeSort, 2);
        QCOMPARE(run.lines(), lines);
    }

    void missingHeaderLeavesTheOrder() {
        Run run;
        // Changes only the number in memory. The tables still hold order 4711, but the refresh
        // goes by this number and must not show the other order's lines.
        run.state.orderNumber = 99;
        run.station.refreshOrderData();
        QCOMPARE(run.prompt.transcript(),
                 QStringList({"Refresh Order Data|3021 No header row for order 99"}));
        QVERIFY(run.view.calls.contains("disableDetails"));
        QVERIFY(!run.view.scanPanelVisible);
        QVERIFY(run.station.lines.isEmpty());
    }

    void loadOrderDetailShowsTheOrder() {
        Run run;
        // Removes the sample order so that the header count at the end can only come from the
        // loaded file.
        run.folder.exec("DELETE FROM Order_Header");
        run.folder.exec("DELETE FROM Order_Detail");
        // The slash is added back because cleanPath() returns the directory without one, and file
        // names are appended directly.
        const QString dir =
            QDir::cleanPath(QStringLiteral(TARVO_TEST_DATA) + "/../../host/data/orders/basic") +
            u'/';
        QVERIFY(QFile::copy(dir + "order.PND", run.folder.path() + "1.PND"));
        QVERIFY(QFile::copy(dir + "order.IDX", run.folder.path() + "1.IDX"));
        QVERIFY(
            run.station.loadOrderDetail(run.folder.path() + "1.PND", run.folder.path() + "1.IDX"));
        QCOMPARE(run.view.orderLabels[0], QStringLiteral("Order: 123  03/15/2024"));
        QCOMPARE(run.lines(), QList<int>({1})); // the only unconfirmed line

        // Blanked so that a label written by the failing load would show up below.
        run.view.orderLabels = {};
        run.prompt.records.clear();
        QVERIFY(!run.station.loadOrderDetail(run.folder.path() + "none.PND",
                                             run.folder.path() + "1.IDX"));
        QCOMPARE(run.prompt.transcript(),
                 QStringList({"Load Order 53|File Loading Order File\r\n\r\nFile not found: " +
                              run.folder.path() + "none.PND"}));
        QCOMPARE(run.lastPrompt().kind, QStringLiteral("messageBox"));
        QCOMPARE(run.view.orderLabels[0], QString());
        // The failed load neither removed the order loaded before it nor added a second header.
        QCOMPARE(run.folder.scalar("SELECT count(*) FROM Order_Header").toInt(), 1);
    }
};

// Runs on a QCoreApplication, which is enough because the view and the prompts are scripted. The
// moc include below is needed since the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestOrderView)
#include "test_order_view.moc"
