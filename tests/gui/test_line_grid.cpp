// The order-line grid draws what a table view draws: its own grid lines
// fall on the same pixels, over the whole view and over any part of it.

#include "gui/main/line_grid.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QtTest>

using namespace tarvo;

namespace {

// Cells drawn as nothing, so that only the lines are compared.
class BlankDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override {}
};

// The cells blank unless asked for.
void setUp(QTableView& view, QAbstractItemModel& model, Qt::LayoutDirection direction,
           bool cells = false) {
    // The model has to be set before the widths and the hidden row, because a header has no
    // sections to resize or hide until it knows the model's rows and columns.
    view.setLayoutDirection(direction);
    if (!cells)
        view.setItemDelegate(new BlankDelegate(&view));
    view.setModel(&model);
    view.verticalHeader()->setVisible(false);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // With both bars off, neither view loses viewport space to a scroll bar, so two views set up
    // here draw into areas of equal size. Scrolling from code still works.
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(300, 160);
    // A header raises a requested width to its minimum section size, which depends on the style.
    // The minimum of 1 lets the 20 pixel column keep its width.
    view.horizontalHeader()->setMinimumSectionSize(1);
    // The widths add up to 250 in a view 300 wide, which leaves a strip without columns at the
    // side. Left to right, the columns end at x = 44, 64, 154, 198 and 250, and the regions in the
    // tests are chosen around these edges.
    const int widths[] = {44, 20, 90, 44, 52};
    for (int column = 0; column < 5; ++column)
        view.horizontalHeader()->resizeSection(column, widths[column]);
    // A hidden row in the middle takes no height, so the rows around it must meet without a second
    // line between them.
    view.verticalHeader()->hideSection(3);
    view.show();
}

// Renders the viewport alone, without headings or child widgets, and limited to the region. Pixels
// that nothing paints stay magenta, so a missing background or a stroke in the wrong place shows
// up when two such images are compared.
QImage drawn(QTableView& view, const QRegion& region) {
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    view.viewport()->render(&image, {}, region, QWidget::DrawWindowBackground);
    return image;
}

// The whole grid: its headings, cells and scroll bar.
QImage drawnWhole(QTableView& view) {
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    view.render(&image);
    return image;
}

} // namespace

class TestLineGrid : public QObject {
    Q_OBJECT
private slots:
    void linesAsTheTableDrawsThem_data() {
        QTest::addColumn<QRegion>("region");
        QTest::addColumn<int>("scrolledRows");
        QTest::addColumn<bool>("rightToLeft");
        // Larger than the 300 by 160 view in both directions, so it covers the viewport whatever
        // the frame and heading take away.
        const QRegion whole(0, 0, 400, 400);
        QTest::newRow("whole") << whole << 0 << false;
        QTest::newRow("whole, scrolled") << whole << 7 << false;
        QTest::newRow("whole, right to left") << whole << 0 << true;
        // As wide as the first column, so the line on the column's last pixel, x = 43, is just
        // inside.
        QTest::newRow("a cell") << QRegion(0, 0, 44, 30) << 0 << false;
        QTest::newRow("a row") << QRegion(0, 30, 300, 30) << 2 << false;
        // Spans x = 13 to 73 and so starts and ends inside cells, while crossing the column lines
        // at 43 and 63.
        QTest::newRow("across lines") << QRegion(13, 7, 61, 53) << 0 << false;
        // Two separate rectangles, as when two distant places need repainting at once. Lines must
        // appear in both of them and not in the gap.
        QTest::newRow("two parts")
            << (QRegion(5, 3, 40, 20) + QRegion(100, 50, 90, 70)) << 1 << false;
        QTest::newRow("two parts, right to left")
            << (QRegion(5, 3, 40, 20) + QRegion(100, 50, 90, 70)) << 1 << true;
        // Starts inside the last column, which ends at 250, and runs on into the empty strip,
        // where row lines must stop as the table's do.
        QTest::newRow("past the columns") << QRegion(230, 10, 70, 90) << 0 << false;
    }
    void linesAsTheTableDrawsThem() {
        QFETCH(QRegion, region);
        QFETCH(int, scrolledRows);
        QFETCH(bool, rightToLeft);
        const auto direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
        // Declared before the views, so it outlives both. Sharing one model gives them the same
        // rows.
        QStandardItemModel model(40, 5);
        QTableView table;
        setUp(table, model, direction);
        table.setGridStyle(Qt::SolidLine);
        ui::LineGrid grid;
        setUp(grid, model, direction);
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        for (QTableView* view : {static_cast<QTableView*>(&table), static_cast<QTableView*>(&grid)})
            view->scrollTo(model.index(scrolledRows, 0), QAbstractItemView::PositionAtTop);
        // The table's picture is the reference and is taken while its lines are still on; they are
        // switched off further down.
        const QImage expected = drawn(table, region);
        QCOMPARE(drawn(grid, region), expected);
        // Lines were drawn at all.
        table.setShowGrid(false);
        // If the region crossed no line, two pictures without lines would compare equal and prove
        // nothing. Switching the lines off must therefore change the table's picture.
        QVERIFY(drawn(table, region) != expected);
    }

    // A cell or heading whose look changes is drawn as it looks now, as a
    // grid that never drew it before draws it: not as it was drawn before.
    void cellsShowTheirLookNow_data() {
        QTest::addColumn<QString>("change");
        for (const char* change : {"text", "selected", "font", "colour", "narrower"})
            QTest::newRow(change) << QString(change);
    }
    void cellsShowTheirLookNow() {
        QFETCH(QString, change);
        QStandardItemModel model(12, 5);
        // The text depends on the row alone, so row 1 reads "CELL 1" in all its columns.
        for (int row = 0; row < model.rowCount(); ++row)
            for (int column = 0; column < model.columnCount(); ++column)
                model.setData(model.index(row, column), QStringLiteral("CELL %1").arg(row));
        // Makes the one change named by the data row. "text" alters the shared model, here from
        // "CELL 1" to "CELL 2", which row 2 already shows; the other changes belong to the view
        // they are given. The last branch narrows column 2 from 90 to 30.
        const auto apply = [&](QTableView& view) {
            if (change == "text")
                model.setData(model.index(1, 2), QStringLiteral("CELL 2"));
            else if (change == "selected")
                view.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select |
                                                                     QItemSelectionModel::Rows);
            else if (change == "font")
                view.setFont(QFont(view.font().family(), 14, QFont::Bold));
            else if (change == "colour") {
                QPalette colours = view.palette();
                colours.setColor(QPalette::Text, Qt::darkGreen);
                view.setPalette(colours);
            } else
                view.horizontalHeader()->resizeSection(2, 30);
        };
        // Neither shows a focus frame, whichever window is active.
        ui::LineGrid before;
        before.setFocusPolicy(Qt::NoFocus);
        setUp(before, model, Qt::LeftToRight, true);
        QVERIFY(QTest::qWaitForWindowExposed(&before));
        // This first drawing gives the grid the chance to keep something of the old look. Without
        // it nothing stale could turn up later.
        const QImage first = drawnWhole(before);
        apply(before);
        const QImage now = drawnWhole(before);
        // The change must be visible, or the comparison with the fresh grid would also pass for a
        // grid that ignored it.
        QVERIFY(now != first);

        before.hide();
        ui::LineGrid fresh;
        fresh.setFocusPolicy(Qt::NoFocus);
        setUp(fresh, model, Qt::LeftToRight, true);
        // The new text is already in the model, but a selection, font, palette or width has to be
        // repeated on this view. That happens before the test waits for the window or renders it.
        if (change != "text")
            apply(fresh);
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        QCOMPARE(now, drawnWhole(fresh));
    }

    // Rows that leave the model leave the grid laid out as a table view lays
    // out the rows left: where each row stands, the scroll bar and the lines
    // drawn. With every row alike, or with one hidden.
    void rowsLeaveAsFromATable_data() {
        QTest::addColumn<QList<int>>("removed"); // first and last row, in turn
        QTest::addColumn<bool>("hiddenRow");
        QTest::addColumn<int>("scrolledRows");
        QTest::newRow("first row") << QList<int>{0, 0} << false << 0;
        QTest::newRow("a shown row") << QList<int>{2, 2} << false << 0;
        // Row numbers count in the model as it stands at that removal. Taking 30 to 34 first
        // leaves row 20 where it was.
        QTest::newRow("rows below the view") << QList<int>{30, 34, 20, 20} << false << 0;
        QTest::newRow("the last row") << QList<int>{39, 39} << false << 0;
        QTest::newRow("above the view, scrolled") << QList<int>{1, 3} << false << 12;
        QTest::newRow("down to one row") << QList<int>{1, 39} << false << 0;
        // Removing row 1 turns the hidden row 3 into row 2, so the hidden state has to move along
        // with its row.
        QTest::newRow("a row hidden") << QList<int>{1, 1, 20, 25} << true << 0;
    }
    void rowsLeaveAsFromATable() {
        QFETCH(QList<int>, removed);
        QFETCH(bool, hiddenRow);
        QFETCH(int, scrolledRows);
        QStandardItemModel tableModel(40, 5);
        QStandardItemModel gridModel(40, 5);
        QTableView table;
        setUp(table, tableModel, Qt::LeftToRight);
        // The scroll bar is part of what is compared here, so the policy from setUp is undone for
        // both views.
        table.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        table.setGridStyle(Qt::SolidLine);
        ui::LineGrid grid;
        setUp(grid, gridModel, Qt::LeftToRight);
        grid.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Row 3 was hidden by setUp and comes back unless the case asks for a hidden row.
        for (QTableView* view : {static_cast<QTableView*>(&table), static_cast<QTableView*>(&grid)})
            if (!hiddenRow)
                view->verticalHeader()->showSection(3);
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        for (QTableView* view : {static_cast<QTableView*>(&table), static_cast<QTableView*>(&grid)})
            view->scrollTo(view->model()->index(scrolledRows, 0), QAbstractItemView::PositionAtTop);
        // Takes the list two entries at a time as first and last row, both included: 30 and 34
        // remove 5 rows. Both models get the same removals in the same order.
        for (qsizetype i = 0; i + 1 < removed.size(); i += 2) {
            tableModel.removeRows(removed[i], removed[i + 1] - removed[i] + 1);
            gridModel.removeRows(removed[i], removed[i + 1] - removed[i] + 1);
        }
        // A view may put off its layout after a removal until the event loop runs. Positions and
        // scroll range are read after that.
        QCoreApplication::processEvents();
        QCOMPARE(grid.verticalHeader()->count(), table.verticalHeader()->count());
        QCOMPARE(grid.verticalHeader()->length(), table.verticalHeader()->length());
        // Equal totals are not enough: with rows of one height, hiding the wrong row leaves the
        // total length unchanged.
        for (int row = 0; row < gridModel.rowCount(); ++row) {
            QCOMPARE(grid.rowViewportPosition(row), table.rowViewportPosition(row));
            QCOMPARE(grid.rowHeight(row), table.rowHeight(row));
            QCOMPARE(grid.isRowHidden(row), table.isRowHidden(row));
        }
        QCOMPARE(grid.verticalScrollBar()->maximum(), table.verticalScrollBar()->maximum());
        QCOMPARE(grid.verticalScrollBar()->value(), table.verticalScrollBar()->value());
        QCOMPARE(drawn(grid, QRegion(0, 0, 400, 400)), drawn(table, QRegion(0, 0, 400, 400)));
    }
};

// Widgets need the QApplication that this macro creates. The moc include below it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestLineGrid)
#include "test_line_grid.moc"
