#pragma once

#include "core/result.h"
#include "store/database.h"
#include "store/line_reader.h"
#include "store/session.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarvo::picking {

// The line query and the lines of the list, as the store reads them.
using store::buildLineQuery;
using store::LineQuery;
using store::LineSelection;
using store::OrderLine;
using store::SalesCategories;

// The order-line list "DBGrid1" without its widget: the rows of the last
// order-line query, with the list's current line and its set of selected
// lines. A load reads where every line stands (its rowid, item and line
// number); a line's values are read a block of rows at a time, when a view
// or a caller first asks for one of them, so that moving to any line reads
// only the rows around it. Headless stations
// use it as it stands; the main screen shows it in its grid.
//
// The list reads through the station's store session, the connection every
// operation of the station uses (database()). The list keeps track of the
// lines written through it, so that loading the same query again re-reads only those lines
// when nothing else changed: a write by any other connection, or one that
// adds, removes or moves lines or changes their ordered quantity, makes it
// read the list afresh.
class LineModel : public QAbstractTableModel {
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

    // The list reads through this session's connection (the station's);
    // without one it keeps a session of its own.
    void useSession(store::Session& session);
    // The list's connection to the database file, opened on first use; the
    // failure when the file is missing or cannot be opened.
    Result<store::Database*> database(const QString& dbPath);

    // Runs the query on the database file. The current line becomes the first
    // row (-1 when there is none) and the selection is emptied; after a
    // failure the list is empty.
    Result<void> load(const QString& dbPath, const LineQuery& query);
    // The load of a list that shows its first screenful at once: it reads
    // where only the first block of lines stands. `listed` is how many lines
    // the query lists, counted with nothing written since; the rest of the
    // rows are read a slice at a time as the event loop turns once the
    // screen is idle, and all at once at the first call that needs them or
    // by readAllKeys().
    Result<void> loadFirstRows(const QString& dbPath, const LineQuery& query, int listed);
    // Reads where the lines that loadFirstRows left stand, and indexes the
    // rows; nothing more once every row was read.
    void readAllKeys();
    // Whether rows that loadFirstRows left are still to be read.
    bool restPending() const { return keysPending_; }
    // While held, the turns of the event loop that read the rest wait: a
    // screen not yet painted paints first, as the turns would otherwise come
    // before its first paint. Letting go posts the turn a load asked for.
    void holdIdleTurns(bool held);
    // An empty list.
    void unload();
    // Counts the loads that read the list afresh; it stays the same while
    // the lines of the order keep their keys and ordered quantities.
    quint64 generation() const { return generation_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    bool isEmpty() const { return rowCount() == 0; }
    int currentRow() const { return current_; }
    void setCurrentRow(int row);
    std::optional<OrderLine> currentLine() const;
    OrderLine line(int row) const;
    // The rowid of a row's line; 0 outside the rows.
    qint64 rowId(int row) const;

    // Selected rows, oldest first.
    const QList<int>& selection() const { return selection_; }
    void addToSelection(int row);
    // Drops the oldest selected mark, if any, then marks the current line.
    void setCurrentSelection();

    // The first row, in list order, with this item or line number; -1 when
    // the list has none.
    int findItem(const QVariant& itemNumber);
    int findLine(const QVariant& lineNumber);
    // The row of the line with this rowid; -1 when the list has none.
    int findRowId(qint64 rowId);

protected:
    bool event(QEvent* event) override;

signals:
    void currentRowChanged(int row);
    void selectionChanged();

private:
    // A row: its item and line numbers, when they are whole numbers, for
    // finding rows quickly, and its line apart once read (none before), so
    // that dropping a row moves little.
    struct Row {
        qint64 rowid = 0;
        std::optional<qint64> item;
        std::optional<qint64> lineNumber;
        bool otherItem = false; // neither Null nor a whole number
        bool otherLineNumber = false;
        bool dropped = false; // no longer in the list
        std::unique_ptr<OrderLine> line;

        Row(qint64 id, const QVariant& itemNumber, const QVariant& lineNumber);
        void setKeys(const QVariant& itemNumber, const QVariant& lineNumber);
        void set(OrderLine&& values);
    };

    // Where the rows stand: every row read by the last load, in list
    // order, and which of them the list still shows. A line that leaves the
    // list stays in the rows read, so that rows after it need not move, and
    // a row's place in the list is its place in the rows read less the rows
    // dropped before it.
    Row& rowAt(std::size_t position) const { return read_[shown_[position]]; }
    int positionOf(std::uint32_t readRow) const;
    void dropRow(int position);
    void clearRows();

    // Where each whole item number, line number and rowid stands among the
    // rows read, so that a scan finds its row at once in an order of any
    // length: each a list of (number, row read) sorted by number, then by
    // row read, which is list order. A row that leaves the list stays in
    // them, marked dropped. Built once the screen is idle after a load, or at
    // the first look.
    struct Keyed {
        qint64 number;
        std::uint32_t readRow;
        friend bool operator<(const Keyed& a, const Keyed& b) {
            return a.number != b.number ? a.number < b.number : a.readRow < b.readRow;
        }
    };
    struct KeyIndex {
        std::vector<Keyed> rowid, item, line;
        bool otherItem = false; // some row's item is neither Null nor whole
        bool otherLine = false;
    };
    // The first row shown with this number; -1 for none.
    int firstShown(const std::vector<Keyed>& keys, qint64 number) const;
    const KeyIndex& keyIndex();
    static QEvent::Type indexEvent();

    int findFirst(Column column, const QVariant& value);
    int findFirst(const std::function<bool(const Row&, int position)>& matches);
    // The first rows alone when listed is given.
    Result<void> loadLines(const QString& dbPath, const LineQuery& query,
                           std::optional<int> listed);
    Result<void> reload(const LineQuery& query, std::optional<int> listed);
    // The rows after the first screenful, when a load left them: all of
    // them, or up to `most` more.
    void readRestOfKeys(qint64 most = -1) const;
    // Asks for a turn of the event loop once the screen is idle: it reads
    // the rows a load left, a slice at a time, then indexes the rows.
    void postIdleTurn();
    Result<bool> rereadLines(const QList<qint64>& written, int near);
    // The row's line, read with the rest of its block when it was not yet.
    const OrderLine& lineAt(int row) const;
    // The row's line, read alone when it was not yet.
    const OrderLine& lineAlone(int row) const;
    const OrderLine& lineIn(int row, int rows) const;
    void forgetQuery();
    void forgetConnection();
    void reset(int current);

    store::Session& session();

    std::unique_ptr<store::Session> ownSession_;
    store::Session* session_ = nullptr;
    store::Database* db_ = nullptr; // the session's, with the write tracking set up
    // The lines are read as they are shown, from the const view of the
    // list: reading them changes none of its rows, only what it holds.
    mutable std::optional<store::LineWrites> writes_;
    mutable std::optional<store::LinePages> pages_; // the query's keys and lines
    std::optional<LineQuery> query_;                // of the rows held
    qint64 dataVersion_ = -1;
    mutable std::vector<Row> read_; // every row of the query at the last load, in list order
    mutable std::vector<std::uint32_t> shown_; // the rows of the list: rows read, ascending
    std::vector<std::uint32_t> dropped_;       // the rows read that left the list, ascending
    std::optional<KeyIndex> keys_;             // of the rows shown; built after each load
    mutable bool stale_ = false;               // lines were read while writes were pending
    // Only the first rows of the list were read by the last load; listed_
    // is how many rows it holds.
    mutable bool keysPending_ = false;
    int listed_ = 0;
    bool idleTurnPosted_ = false;
    bool idleTurnsHeld_ = false;
    bool idleTurnWanted_ = false; // asked for while held
    quint64 generation_ = 0;
    int current_ = -1;
    QList<int> selection_;
};

} // namespace tarvo::picking
