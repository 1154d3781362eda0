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
class LineGrid : public QTableView {
public:
    explicit LineGrid(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    void doItemsLayout() override;

private:
    int lastShownRow() const;

    bool rowsBelowOnly_ = false; // since the last layout, only rows below the view moved
    bool redraw_ = false;        // something else needs the whole view redrawn
};

} // namespace tarvo::ui
