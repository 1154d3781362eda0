// The order-line grid draws what a table view draws: its own grid lines
// fall on the same pixels, over the whole view and over any part of it.

#include "gui/main/line_grid.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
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

void setUp(QTableView& view, QAbstractItemModel& model, Qt::LayoutDirection direction) {
    view.setLayoutDirection(direction);
    view.setItemDelegate(new BlankDelegate(&view));
    view.setModel(&model);
    view.verticalHeader()->setVisible(false);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(300, 160);
    view.horizontalHeader()->setMinimumSectionSize(1);
    const int widths[] = {44, 20, 90, 44, 52};
    for (int column = 0; column < 5; ++column)
        view.horizontalHeader()->resizeSection(column, widths[column]);
    view.verticalHeader()->hideSection(3);
    view.show();
}

QImage drawn(QTableView& view, const QRegion& region) {
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    view.viewport()->render(&image, {}, region, QWidget::DrawWindowBackground);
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
        const QRegion whole(0, 0, 400, 400);
        QTest::newRow("whole") << whole << 0 << false;
        QTest::newRow("whole, scrolled") << whole << 7 << false;
        QTest::newRow("whole, right to left") << whole << 0 << true;
        QTest::newRow("a cell") << QRegion(0, 0, 44, 30) << 0 << false;
        QTest::newRow("a row") << QRegion(0, 30, 300, 30) << 2 << false;
        QTest::newRow("across lines") << QRegion(13, 7, 61, 53) << 0 << false;
        QTest::newRow("two parts")
            << (QRegion(5, 3, 40, 20) + QRegion(100, 50, 90, 70)) << 1 << false;
        QTest::newRow("two parts, right to left")
            << (QRegion(5, 3, 40, 20) + QRegion(100, 50, 90, 70)) << 1 << true;
        QTest::newRow("past the columns") << QRegion(230, 10, 70, 90) << 0 << false;
    }
    void linesAsTheTableDrawsThem() {
        QFETCH(QRegion, region);
        QFETCH(int, scrolledRows);
        QFETCH(bool, rightToLeft);
        const auto direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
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
        const QImage expected = drawn(table, region);
        QCOMPARE(drawn(grid, region), expected);
        // Lines were drawn at all.
        table.setShowGrid(false);
        QVERIFY(drawn(table, region) != expected);
    }
};

QTEST_MAIN(TestLineGrid)
#include "test_line_grid.moc"
