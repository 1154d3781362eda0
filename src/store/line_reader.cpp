#include "store/line_reader.h"

#include "store/settings.h"

#include <QSet>
#include <QStringList>

namespace tarvo::store {

namespace {

const QString lineColumns =
    QStringLiteral("Quantity_Ordered, Delivery_Code, Description, Pack, Size, Section, Location, "
                   "Line_Number, Sales_Category, Item_Number, Quantity_Shipped, Exception_Code, "
                   "Confirmed");
constexpr int lineColumnCount = 13;
// The rowids one reading of lines by rowid takes.
constexpr int linesAtOnce = 64;

// Every write through the connection leaves the written line here; one that
// may add, remove or move lines, or change what they add up to, leaves Null.
const char* const trackingSql[] = {
    "PRAGMA temp_store = MEMORY",
    "CREATE TEMP TABLE IF NOT EXISTS written_lines (line INTEGER)",
    "CREATE TEMP TRIGGER IF NOT EXISTS line_written AFTER UPDATE ON main.Order_Detail "
    "BEGIN INSERT INTO written_lines VALUES (new.rowid); END",
    "CREATE TEMP TRIGGER IF NOT EXISTS line_moved AFTER UPDATE OF Order_Number, Line_Number, "
    "Section, Location, Sales_Category, Item_Number, Description, Quantity_Ordered "
    "ON main.Order_Detail BEGIN INSERT INTO written_lines VALUES (NULL); END",
    "CREATE TEMP TRIGGER IF NOT EXISTS line_added AFTER INSERT ON main.Order_Detail "
    "BEGIN INSERT INTO written_lines VALUES (NULL); END",
    "CREATE TEMP TRIGGER IF NOT EXISTS line_removed AFTER DELETE ON main.Order_Detail "
    "BEGIN INSERT INTO written_lines VALUES (NULL); END",
};

// The statements that follow the writes, in the order they are prepared.
enum Tracking { DataVersion, WrittenLines, ForgetWritten, AnyWritten };
const char* const trackingQueries[] = {
    "PRAGMA data_version",
    // Each line once is sorted out as they are read: a DISTINCT builds an
    // index of its own for the one or two rows a scan leaves.
    "SELECT line FROM temp.written_lines",
    "DELETE FROM temp.written_lines",
    "SELECT 1 FROM temp.written_lines LIMIT 1",
};

// The sort text is the station's own; anything else that reached it is not
// put into the query.
QString safeSortOrder(const QString& order) {
    for (qint16 sort = 0; sort <= 3; ++sort)
        if (order == lineSortFor(sort))
            return order;
    return lineSortFor(0);
}

// The category condition, its category bound; a category outside 1 to 12
// sets none.
QString categoryCondition(const SalesCategories& categories, QVariantList& params) {
    switch (categories.kind) {
    case SalesCategories::Kind::One:
        if (categories.category < 1 || categories.category > 12)
            return {};
        params << categories.category;
        return QStringLiteral(" AND SALES_CATEGORY=?");
    case SalesCategories::Kind::AllButCigarettes:
        return QStringLiteral(" AND SALES_CATEGORY<>1");
    case SalesCategories::Kind::All:
        break;
    }
    return {};
}

QString displayCondition(int lineDisplayMode) {
    switch (lineDisplayMode) {
    case 1:
        return QStringLiteral(" AND Confirmed=1");
    case 2:
        return QStringLiteral(" AND Confirmed IS NOT 1");
    case 3:
        return QStringLiteral(" AND Exception_Code<>0");
    default:
        return {};
    }
}

// Text columns sort as the host's database compares text: without regard to
// letter case (for the letters A to Z).
QString caseBlindOrder(const QString& order) {
    QStringList terms = order.split(QStringLiteral(", "));
    for (QString& term : terms)
        if (term == u"SECTION" || term == u"LOCATION" || term == u"DESCRIPTION")
            term += QStringLiteral(" COLLATE NOCASE");
    return terms.join(QStringLiteral(", "));
}

OrderLine lineOf(const Statement& row) {
    QVariant v[lineColumnCount];
    for (int i = 0; i < lineColumnCount; ++i)
        v[i] = row.value(i);
    return {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12]};
}

void bindAll(Statement& statement, const QVariantList& params, int first = 0) {
    for (int i = 0; i < params.size(); ++i)
        statement.bind(first + i, params[i]);
}

} // namespace

LineQuery buildLineQuery(const LineSelection& selection) {
    LineQuery q;
    q.where = QStringLiteral("Order_Number=?");
    q.params << selection.orderNumber;
    q.where += categoryCondition(selection.filter.categories, q.params);
    if (selection.filter.section) {
        q.where += QStringLiteral(" AND Section=? COLLATE NOCASE");
        // The empty section is a text: a Null would match no line.
        const QString& section = *selection.filter.section;
        q.params << (section.isNull() ? QStringLiteral("") : section);
    }
    q.where += displayCondition(selection.displayMode);
    q.order = caseBlindOrder(safeSortOrder(selection.sortOrder));
    q.sql = QStringLiteral("SELECT ") + lineColumns + QStringLiteral(" FROM Order_Detail WHERE ") +
            q.where + QStringLiteral(" ORDER BY ") + q.order + QStringLiteral(", rowid");
    return q;
}

Result<LineWrites> LineWrites::install(Database& db) {
    for (const char* sql : trackingSql)
        if (auto done = db.exec(QString::fromLatin1(sql)); !done)
            return done.failure();
    std::vector<Statement> statements;
    for (const char* sql : trackingQueries) {
        auto statement = Statement::prepare(db, QString::fromLatin1(sql));
        if (!statement)
            return statement.failure();
        statements.push_back(std::move(*statement));
    }
    return LineWrites(std::move(statements));
}

Result<qint64> LineWrites::dataVersion() {
    Statement& version = statements_[DataVersion];
    const Result<bool> row = version.next();
    const qint64 value = row && *row ? version.integer(0) : 0;
    version.reset();
    if (!row)
        return row.failure();
    // The pragma answers with a row; without one there is nothing to say.
    if (!*row)
        return Failure();
    return value;
}

Result<QList<qint64>> LineWrites::take() {
    Statement& written = statements_[WrittenLines];
    QList<qint64> lines;
    QSet<qint64> seen;
    Result<bool> row = false;
    while ((row = written.next()) && *row) {
        const qint64 line = written.isNull(0) ? -1 : written.integer(0);
        if (!seen.contains(line)) {
            seen.insert(line);
            lines << line;
        }
    }
    written.reset();
    if (!row)
        return row.failure();
    if (auto forgot = statements_[ForgetWritten].run(); !forgot)
        return forgot.failure();
    return lines;
}

bool LineWrites::pendingSince(qint64 version) {
    Statement& pending = statements_[AnyWritten];
    const bool written = pending.next().valueOr(false);
    pending.reset();
    const Result<qint64> now = dataVersion();
    return written || !now || *now != version;
}

Result<LinePages> LinePages::prepare(Database& db, const LineQuery& query) {
    const QString from = QStringLiteral(" FROM Order_Detail WHERE ");
    auto keys = Statement::prepare(db, QStringLiteral("SELECT rowid, Item_Number, Line_Number") +
                                           from + query.where + QStringLiteral(" ORDER BY ") +
                                           query.order + QStringLiteral(", rowid"));
    if (!keys)
        return keys.failure();
    auto reread = Statement::prepare(db, QStringLiteral("SELECT ") + lineColumns + from +
                                             QStringLiteral("rowid=? AND ") + query.where);
    if (!reread)
        return reread.failure();
    QStringList marks;
    for (int slot = 0; slot < linesAtOnce; ++slot)
        marks << QStringLiteral("?");
    // By rowid alone: an index on the order's lines would read them all.
    auto lines = Statement::prepare(
        db, QStringLiteral("SELECT ") + lineColumns +
                QStringLiteral(", rowid FROM Order_Detail NOT INDEXED WHERE rowid IN (") +
                marks.join(u',') + QStringLiteral(") AND ") + query.where);
    if (!lines)
        return lines.failure();
    return LinePages(std::move(*keys), std::move(*reread), std::move(*lines), query.params);
}

Result<void> LinePages::readLines(const std::vector<qint64>& rowids,
                                  const std::function<void(qint64 rowid, OrderLine&& line)>& line) {
    for (std::size_t first = 0; first < rowids.size(); first += linesAtOnce) {
        // Slots past the last rowid stay Null, which matches no line.
        for (int slot = 0; slot < linesAtOnce; ++slot)
            if (first + std::size_t(slot) < rowids.size())
                lines_.bind(slot, rowids[first + std::size_t(slot)]);
            else
                lines_.bind(slot, QVariant());
        bindAll(lines_, params_, linesAtOnce);
        Result<bool> read = false;
        while ((read = lines_.next()) && *read)
            line(lines_.integer(lineColumnCount), lineOf(lines_));
        lines_.reset();
        if (!read)
            return read.failure();
    }
    return {};
}

Result<void> LinePages::readKeys(
    const std::function<void(qint64 rowid, const QVariant& item, const QVariant& line)>& key,
    qint64 most) {
    stopKeys();
    bindAll(keys_, params_);
    Result<bool> read = false;
    for (qint64 handed = 0; (most < 0 || handed < most) && (read = keys_.next()) && *read; ++handed)
        key(keys_.integer(0), keys_.value(1), keys_.value(2));
    keys_.reset();
    if (!read)
        return read.failure();
    return {};
}

Result<bool> LinePages::readMoreKeys(
    const std::function<void(qint64 rowid, const QVariant& item, const QVariant& line)>& key,
    qint64 most) {
    if (!keysUnderway_) {
        bindAll(keys_, params_);
        keysUnderway_ = true;
    }
    for (qint64 handed = 0; handed < most; ++handed) {
        const Result<bool> row = keys_.next();
        if (!row || !*row) {
            stopKeys();
            if (!row)
                return row.failure();
            return true;
        }
        key(keys_.integer(0), keys_.value(1), keys_.value(2));
    }
    return false;
}

void LinePages::stopKeys() {
    if (!keysUnderway_)
        return;
    keys_.reset();
    keysUnderway_ = false;
}

namespace {

// A kept statement over the lines of one order, its last parameter the
// order number after the query's own, bound.
Result<Statement*> keptForOrder(Database& db, const QString& sql, const LineQuery& query,
                                qint32 orderNumber) {
    const Result<Statement*> kept = Statement::kept(db, sql);
    if (!kept)
        return kept;
    bindAll(**kept, query.params);
    (*kept)->bind(int(query.params.size()), qint64(orderNumber));
    return kept;
}

// The counts with the sums: each line's row read, its quantity added as
// the sums add it.
Result<ListedLines> countListedLinesAndSums(Database& db, const LineQuery& query,
                                            qint32 orderNumber) {
    const Result<Statement*> kept = keptForOrder(
        db,
        QStringLiteral("SELECT CASE WHEN ") + query.where +
            QStringLiteral(" THEN 1 ELSE 0 END, Confirmed=1, Sales_Category, "
                           "Quantity_Ordered FROM Order_Detail NOT INDEXED WHERE Order_Number=?"),
        query, orderNumber);
    if (!kept)
        return kept.failure();
    Statement& lines = **kept;
    ListedLines counted;
    PieceTotals& ordered = counted.ordered.emplace();
    Result<bool> row = false;
    while ((row = lines.next()) && *row) {
        counted.listed += lines.integer(0);
        counted.progress.confirmed += lines.integer(1);
        ++counted.progress.total;
        addLineQuantity(ordered, lines, 2);
    }
    lines.reset();
    if (!row)
        return row.failure();
    addOtherPieces(ordered);
    return counted;
}

} // namespace

Result<ListedLines> countListedLines(Database& db, const LineQuery& query, qint32 orderNumber,
                                     bool withOrderedSums) {
    if (withOrderedSums)
        return countListedLinesAndSums(db, query, orderNumber);
    // Through the table, which holds the one order, as the progress is
    // counted: the conditions read columns that no index holds.
    const Result<Statement*> kept = keptForOrder(
        db,
        QStringLiteral("SELECT count(CASE WHEN ") + query.where +
            QStringLiteral(" THEN 1 END), count(*), total(Confirmed=1) FROM Order_Detail "
                           "NOT INDEXED WHERE Order_Number=?"),
        query, orderNumber);
    if (!kept)
        return kept.failure();
    Statement& count = **kept;
    const Result<bool> row = count.next();
    ListedLines lines;
    if (row && *row)
        lines = {count.integer(0), {count.integer(2), count.integer(1)}, std::nullopt};
    count.reset();
    if (!row)
        return row.failure();
    return lines;
}

Result<std::optional<OrderLine>> LinePages::reread(qint64 rowid) {
    reread_.bind(0, rowid);
    bindAll(reread_, params_, 1);
    const Result<bool> row = reread_.next();
    std::optional<OrderLine> line;
    if (row && *row)
        line = lineOf(reread_);
    reread_.reset();
    if (!row)
        return row.failure();
    return line;
}

} // namespace tarvo::store
