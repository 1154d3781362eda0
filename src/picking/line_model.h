#pragma once

#include "database.h"
#include "failure.h"
#include "main_fields.h"
#include "station_state.h"

#include <QList>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace tarvo::picking {

// An order-line query: the text is the station's own, every value a bound
// parameter.
struct LineQuery {
    QString sql;
    QVariantList params;
};

// The lines of the order in hand that pass the category, section and display
// conditions, in the station's sort order (ties in load order).
LineQuery buildLineQuery(const StationState& state, const MainFields& fields);

// One order line as the list holds it; Null stays Null.
struct OrderLine {
    QVariant quantityOrdered, deliveryCode, description, pack, size, section, location, lineNumber,
        salesCategory, itemNumber, quantityShipped, exceptionCode, confirmed;

    static OrderLine fromRecord(const QSqlRecord& record);
    bool isConfirmed() const { return confirmed.toInt() != 0; }
};

// The order-line list "DBGrid1" without its widget: the rows of the last
// order-line query, fetched a screenful at a time as they are needed, with
// the list's current line and its set of selected lines. Headless stations
// use it as it stands; the main screen shows it in its grid.
class LineModel : public QSqlQueryModel {
    Q_OBJECT
public:
    enum Column {
        Ordered,
        DeliveryCode,
        Description,
        Pack,
        Size,
        Section,
        Location,
        Line,
        Category,
        Item,
        Shipped,
        Exception,
        ColumnCount
    };

    explicit LineModel(QObject* parent = nullptr);
    ~LineModel() override;

    // Runs the query on the database file. The current line becomes the first
    // row (-1 when there is none) and the selection is emptied.
    bool load(const QString& dbPath, const LineQuery& query, Failure* failure = nullptr);
    // An empty list.
    void unload();

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    bool isEmpty() const { return rowCount() == 0; }
    int currentRow() const { return current_; }
    void setCurrentRow(int row);
    std::optional<OrderLine> currentLine() const;
    OrderLine line(int row) const;

    // Selected rows, oldest first.
    const QList<int>& selection() const { return selection_; }
    void addToSelection(int row);
    // Drops the oldest selected mark, if any, then marks the current line.
    void setCurrentSelection();

    // The first row, in list order, with this item or line number; -1 when
    // the list has none. Fetches further rows as needed.
    int findItem(const QVariant& itemNumber);
    int findLine(const QVariant& lineNumber);

signals:
    void currentRowChanged(int row);
    void selectionChanged();

private:
    int findFirst(Column column, const QVariant& value);
    void reset(int current);

    std::optional<store::Database> db_;
    QString dbPath_;
    int current_ = -1;
    QList<int> selection_;
};

} // namespace tarvo::picking
