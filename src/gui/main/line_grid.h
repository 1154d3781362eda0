#pragma once

#include <QTableView>

namespace tarvo::ui {

// The order-line grid. A table view lays out and redraws every row it shows,
// and its column headings, whenever lines join or leave its model; this one
// redraws the rows only when lines join or leave at or above the last row it
// shows, and the headings only when the columns change. A scan confirms a
// line far down the list, and what the screen shows stays as it was. The
// headings, lit while a line is selected, are redrawn only when that changed
// by the end of an operation.
//
// Its grid lines are drawn as plain rectangles of the style's grid colour,
// where a table view strokes each as a line: the same pixels, at a fraction
// of the cost, in each row that a scan draws again.
//
// Its columns have design widths that grow and shrink with the screen's
// height ratio, as its fonts do; where the grid is wider than its scaled
// columns (a landscape display), the description takes the width left.
class LineGrid : public QTableView {
    Q_OBJECT
public:
    explicit LineGrid(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    void doItemsLayout() override;

    // The columns' widths at the design size, and the column that takes
    // the width left over.
    void setDesignColumns(const QList<int>& widths, int fillColumn);
    // The screen scaling's call: the height ratio of this scaling, which
    // multiplies the ratios of earlier ones.
    Q_INVOKABLE void scaleColumns(double heightRatio);
    // The widths for the present scale and width, again.
    void fitColumns();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int lastShownRow() const;
    void drawGridLines(QPainter& painter, const QRegion& region) const;

    QList<int> designWidths_;
    int fillColumn_ = -1;
    double heightScale_ = 1.0;
    bool rowsBelowOnly_ = false; // since the last layout, only rows below the view moved
    bool redraw_ = false;        // something else needs the whole view redrawn
};

} // namespace tarvo::ui
