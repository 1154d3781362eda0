#pragma once

#include "core/result.h"
#include "store/database.h"
#include "store/order_lines.h"
#include "store/statement.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

namespace tarvo::store {

// The sales categories whose lines a list shows: every one, one alone (1 to
// 12), or every one but 1 (the cigarettes).
struct SalesCategories {
    enum class Kind { All, One, AllButCigarettes };
    Kind kind = Kind::All;
    int category = 0; // the one shown

    static SalesCategories all() { return {}; }
    static SalesCategories only(int category) { return {Kind::One, category}; }
    static SalesCategories allButCigarettes() { return {Kind::AllButCigarettes, 0}; }
    bool operator==(const SalesCategories&) const = default;
};

// The filters of a line list: the sales categories, and the section its
// lines have (letter case aside; the empty text for the lines without one).
struct LineFilter {
    SalesCategories categories;
    std::optional<QString> section;

    bool operator==(const LineFilter&) const = default;
};

// Which lines of an order the list shows, and in which order.
struct LineSelection {
    qint32 orderNumber = 0;
    LineFilter filter;
    int displayMode = 2; // 0 all, 1 confirmed, 2 unconfirmed, 3 exceptions
    QString sortOrder;   // one of the station's line sorts
};

// An order-line query: the text is the station's own, every value a bound
// parameter. sql is the whole query; where and order are its conditions and
// its sort, without the final rowid.
struct LineQuery {
    QString sql;
    QVariantList params;
    QString where;
    QString order;

    bool operator==(const LineQuery&) const = default;
};

// The lines of the order that pass the category, section and display
// conditions, in the station's sort order (ties in load order).
LineQuery buildLineQuery(const LineSelection& selection);

// One order line as the list holds it; Null stays Null.
struct OrderLine {
    QVariant quantityOrdered, deliveryCode, description, pack, size, section, location, lineNumber,
        salesCategory, itemNumber, quantityShipped, exceptionCode, confirmed;

    bool isConfirmed() const { return confirmed.toInt() != 0; }
};

// What the writes on one connection did to the order's lines since it last
// asked: every write through the connection leaves the written line behind;
// one that may add, remove or move lines, or change what they add up to,
// leaves a mark that the whole list must be read again. Writes by other
// connections show in the file's data version.
class LineWrites {
public:
    // Installs the connection's record of its writes.
    static Result<LineWrites> install(Database& db);

    // The file's data version: it changes with every write by another
    // connection.
    Result<qint64> dataVersion();
    // The lines written since the last call, by rowid; -1 stands for a write
    // that needs the whole list read again.
    Result<QList<qint64>> take();
    // Whether any line was written since the last take, or the data version
    // is no longer this one.
    bool pendingSince(qint64 version);

private:
    explicit LineWrites(std::vector<Statement>&& statements) : statements_(std::move(statements)) {}
    std::vector<Statement> statements_;
};

// How many lines a query lists, and the progress of its order; with them,
// when asked, the ordered sums of the order, as sumLineQuantities adds them.
struct ListedLines {
    qint64 listed = 0;
    LineProgress progress;
    std::optional<PieceTotals> ordered;
};
// All in one pass through the order's lines.
Result<ListedLines> countListedLines(Database& db, const LineQuery& query, qint32 orderNumber,
                                     bool withOrderedSums = false);

// A line query: the keys of all its lines at once, and each line's values
// by rowid, so that a list can place every line and read only the ones it
// shows.
class LinePages {
public:
    static Result<LinePages> prepare(Database& db, const LineQuery& query);

    // Hands the rowid, item number and line number of every line of the
    // query, in its order, to key; of the first `most` lines when most is
    // not negative.
    Result<void> readKeys(
        const std::function<void(qint64 rowid, const QVariant& item, const QVariant& line)>& key,
        qint64 most = -1);
    // Hands the keys of the next `most` lines of the query to key: the lines
    // after those that the calls before handed, since the first call or
    // since readKeys or stopKeys. True once the query has no more lines, and
    // the next call starts from its first line again. Between calls the
    // query stays open on the connection, reading the file as it stood at
    // the first call.
    Result<bool> readMoreKeys(
        const std::function<void(qint64 rowid, const QVariant& item, const QVariant& line)>& key,
        qint64 most);
    // Whether readMoreKeys has more lines to hand.
    bool keysUnderway() const { return keysUnderway_; }
    // The next readMoreKeys starts from the first line.
    void stopKeys();
    // The line with this rowid while it passes the query's conditions.
    Result<std::optional<OrderLine>> reread(qint64 rowid);
    // The lines with these rowids that pass the query's conditions, each
    // handed with its rowid to line, in no particular order.
    Result<void> readLines(const std::vector<qint64>& rowids,
                           const std::function<void(qint64 rowid, OrderLine&& line)>& line);

private:
    LinePages(Statement&& keys, Statement&& reread, Statement&& lines, QVariantList params)
        : keys_(std::move(keys)), reread_(std::move(reread)), lines_(std::move(lines)),
          params_(std::move(params)) {}
    Statement keys_;
    Statement reread_;
    Statement lines_; // a number of rowids at once
    QVariantList params_;
    bool keysUnderway_ = false;
};

} // namespace tarvo::store
