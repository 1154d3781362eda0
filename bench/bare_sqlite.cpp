/*
 * Carries an order through SQLite's C API: a '~'-separated file pair is turned into rows, loaded,
 * updated scan by scan and written out again as the bytes of a return file. The rows readOrderRows
 * builds follow the column lists of the INSERT statements in import, so the two must change
 * together. scan and returnFile find stored rows by order number, so the order has to be in the
 * database first, as import leaves it. A failing SQLite call leaves its text in error_, and once
 * that is set import and returnFile no longer start.
 */
#include "bare_sqlite.h"

#include <QFile>
#include <QList>

#include <sqlite3.h>

#include <charconv>

namespace tarvo::bench {

namespace {

// An empty field becomes NULL rather than 0. Leading zeros are lost, so "0100000030011" is stored
// as 100000030011, and scan must be given the code as that same number.
Value whole(const QByteArray& field) {
    if (field.isEmpty())
        return std::monostate();
    return std::int64_t(field.trimmed().toLongLong());
}

Value real(const QByteArray& field) {
    if (field.isEmpty())
        return std::monostate();
    return field.trimmed().toDouble();
}

// Unlike in whole and real, an empty field stays an empty string here and does not become NULL.
Value text(const QByteArray& field) {
    return field.toStdString();
}

QList<QByteArray> fileLines(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives an empty list: without the order file readOrderRows
    // returns empty rows, without the index file just the codes stay empty.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    // After the split on '\n' a CRLF line still ends in '\r', which would count as part of the
    // last field and keep a blank line from looking empty.
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

// A column as the return file writes it, then its field separator.
void appendColumn(std::string& bytes, sqlite3_stmt* row, int column) {
    char digits[32];
    // The format follows the type of the stored value. NULL adds no characters, but the separator
    // below is still written, so later fields keep their places.
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER:
        bytes.append(
            digits,
            std::to_chars(digits, digits + sizeof digits, sqlite3_column_int64(row, column)).ptr);
        break;
    case SQLITE_FLOAT:
        // Fixed format without a precision writes the shortest digits that read back as the same
        // double: 2.0 becomes "2" and 47.76 stays "47.76".
        bytes.append(digits,
                     std::to_chars(digits, digits + sizeof digits,
                                   sqlite3_column_double(row, column), std::chars_format::fixed)
                         .ptr);
        break;
    default:
        bytes.append(reinterpret_cast<const char*>(sqlite3_column_text(row, column)),
                     size_t(sqlite3_column_bytes(row, column)));
    }
    bytes += '~';
}

// "08:00:00" as "080000".
std::string hhmmss(sqlite3_stmt* row, int column) {
    std::string time;
    // A NULL time gives an empty string. No separator is added here, unlike in appendColumn, so
    // the caller writes its own.
    if (const auto* text = sqlite3_column_text(row, column))
        for (const char* c = reinterpret_cast<const char*>(text); *c; ++c)
            if (*c != ':')
                time += *c;
    return time;
}

} // namespace

OrderRows readOrderRows(const QString& orderFile, const QString& indexFile) {
    OrderRows rows;
    const QList<QByteArray> lines = fileLines(orderFile);
    if (lines.isEmpty())
        return rows;
    const QList<QByteArray> c = lines.first().split('~');
    const std::int64_t order = c[0].toLongLong();
    // These 22 values match the Order_Header columns in import one by one. The line needs at least
    // 14 fields, since c[13] is read by index; c[9], where customerLine puts a date, is skipped.
    // The order date and everything after c[13] are fixed values.
    rows.header = {order,
                   text("2026-01-01"),
                   text(c[1]),
                   text(c[2]),
                   text(c[3]),
                   text(c[4]),
                   text(c[5]),
                   text(c[6]),
                   text(c[7]),
                   text(c[8]),
                   text(c[10]),
                   text(c[11]),
                   text(c[12]),
                   text(c[13]),
                   text(""),
                   std::int64_t(1),
                   std::int64_t(1),
                   text("2"),
                   text("08:00:00"),
                   0.0,
                   std::int64_t(11),
                   std::int64_t(0)};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].split('~');
        // Drops the totals line and the empty piece after the last line end. Eighteen fields are
        // needed because f[17], the case count, is read by index.
        if (lines[i].isEmpty() || lines[i].startsWith("TTL") || f.size() < 18)
            continue;
        // The order number comes from the header line, not from f[0], so all rows share one key.
        // Confirmed is 0 for exactly "0" and 1 for any other text.
        rows.lines.push_back({order, whole(f[1]), text(f[2]), text(f[3]), whole(f[4]), text(f[5]),
                              whole(f[6]), text(f[7]), text(f[8]), text(f[9]), real(f[10]),
                              real(f[11]), real(f[12]), text(f[13]), real(f[14]), whole(f[15]),
                              std::int64_t(f[16] == "0" ? 0 : 1), whole(f[17])});
    }
    for (const QByteArray& line : fileLines(indexFile)) {
        const QList<QByteArray> f = line.split('~');
        if (f.size() < 4)
            continue;
        rows.codes.push_back({whole(f[0]), whole(f[1]), whole(f[2]), whole(f[3])});
    }
    return rows;
}

BareDatabase::BareDatabase(const QString& path) {
    // Without the create flag a missing file is an error, not a new empty database. A handle
    // returned with a failure stays in db_ for the destructor to close, and error_ keeps ok()
    // false.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK) {
        error_ = db_ ? sqlite3_errmsg(db_) : "out of memory";
        return;
    }
    sqlite3_busy_timeout(db_, 5000);
    exec("PRAGMA journal_mode=WAL") && exec("PRAGMA synchronous=FULL");
}

BareDatabase::~BareDatabase() {
    // Statements go before the connection, because sqlite3_close refuses while one is still open.
    // They are null if scan never ran, which sqlite3_finalize accepts.
    for (sqlite3_stmt* statement : {code_, line_, update_})
        sqlite3_finalize(statement);
    sqlite3_close(db_);
}

bool BareDatabase::exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    error_ = message ? message : "error";
    // SQLite allocated the message, so it is copied into error_ first and then released with
    // SQLite's own function.
    sqlite3_free(message);
    return false;
}

// Returns null on failure, with the reason in error_. The caller owns the statement: scan leaves
// its three to the destructor, the others finalize theirs before returning.
sqlite3_stmt* BareDatabase::prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK)
        error_ = sqlite3_errmsg(db_);
    return statement;
}

bool BareDatabase::step(sqlite3_stmt* statement, bool wantRow) {
    const int result = sqlite3_step(statement);
    // With wantRow, finding no row also counts as success, so the caller must check
    // sqlite3_data_count to tell an empty result from a row.
    if (result == (wantRow ? SQLITE_ROW : SQLITE_DONE) || (wantRow && result == SQLITE_DONE))
        return true;
    error_ = sqlite3_errmsg(db_);
    return false;
}

bool BareDatabase::insertAll(const char* sql, const std::vector<Row>& rows) {
    sqlite3_stmt* insert = prepare(sql);
    if (!insert)
        return false;
    bool ok = true;
    for (const Row& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            // Parameters are numbered from 1. Bindings survive a reset, so every row must fill all
            // slots or it would repeat values of the row before. Text is bound without a copy,
            // which works because the rows outlive the step.
            const int slot = int(i) + 1;
            if (const auto* n = std::get_if<std::int64_t>(&row[i]))
                sqlite3_bind_int64(insert, slot, *n);
            else if (const auto* d = std::get_if<double>(&row[i]))
                sqlite3_bind_double(insert, slot, *d);
            else if (const auto* s = std::get_if<std::string>(&row[i]))
                sqlite3_bind_text(insert, slot, s->data(), int(s->size()), SQLITE_STATIC);
            else
                sqlite3_bind_null(insert, slot);
        }
        ok = step(insert, false);
        // A statement that has run must be reset before it accepts new bindings.
        sqlite3_reset(insert);
        if (!ok)
            break;
    }
    sqlite3_finalize(insert);
    return ok;
}

// The immediate BEGIN takes the write lock at the start, so waiting for another writer happens
// here and not halfway through the inserts.
bool BareDatabase::import(const OrderRows& rows) {
    // The page cache the station's import gives an order.
    if (!ok() || !exec("PRAGMA cache_size=-65536") || !exec("BEGIN IMMEDIATE"))
        return false;
    const bool inserted =
        insertAll("INSERT INTO Order_Detail (Order_Number, Line_Number, Section, Location, "
                  "Sales_Category, Price_Class, Item_Number, Description, Size, Pack, Price, "
                  "Retail, Quantity_Ordered, Delivery_Code, Quantity_Shipped, Exception_Code, "
                  "Confirmed, CaseCount) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                  rows.lines) &&
        insertAll("INSERT INTO Order_Header (Order_Number, Order_Date, C_Number, C_Name, "
                  "C_Address, C_City, C_State, C_Zip, C_Truck, C_Stop, C_RouteName, C_TaxState, "
                  "C_TaxCounty, C_TaxCity, Order_Location, FileCount, FileCountTotal, PickArea, "
                  "Start_Time01, Bundles01, User_Number01, Finalized01) "
                  "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                  {rows.header}) &&
        insertAll("INSERT INTO UPC (UPC_Number, Item_Number, Type, Order_Number) "
                  "VALUES (?,?,?,?)",
                  rows.codes);
    if (inserted && exec("COMMIT"))
        return true;
    // Reached when an insert or the commit fails; the order is then left out as a whole. error_
    // still says why unless the rollback fails too.
    exec("ROLLBACK");
    return false;
}

bool BareDatabase::scan(std::int64_t code, std::int32_t orderNumber) {
    // The first scan prepares all three statements and later ones reuse them, so that first call
    // takes longer.
    if (!code_) {
        code_ = prepare("SELECT Item_Number, Type FROM UPC WHERE Order_Number = ? AND "
                        "UPC_Number = ? ORDER BY rowid LIMIT 1");
        line_ = prepare("SELECT Line_Number, Confirmed, Quantity_Ordered, Quantity_Shipped, "
                        "CaseCount FROM Order_Detail WHERE Order_Number = ? AND Item_Number = ? "
                        "ORDER BY rowid LIMIT 1");
        update_ = prepare("UPDATE Order_Detail SET Quantity_Shipped = ?, Exception_Code = ?, "
                          "Confirmed = ? WHERE Order_Number = ? AND Line_Number = ?");
        if (!code_ || !line_ || !update_)
            return false;
    }
    sqlite3_bind_int(code_, 1, orderNumber);
    sqlite3_bind_int64(code_, 2, code);
    // An unknown code makes scan return false without setting error_, which separates it from a
    // database failure.
    bool ok = step(code_, true) && sqlite3_data_count(code_) > 0;
    const std::int64_t item = ok ? sqlite3_column_int64(code_, 0) : 0;
    // The item number is copied out above because column values are gone after the reset, which
    // also ends this read before the update.
    sqlite3_reset(code_);
    if (!ok)
        return false;
    sqlite3_bind_int(line_, 1, orderNumber);
    sqlite3_bind_int64(line_, 2, item);
    ok = step(line_, true) && sqlite3_data_count(line_) > 0;
    const std::int64_t lineNumber = sqlite3_column_int64(line_, 0);
    const double ordered = sqlite3_column_double(line_, 2);
    // Adds CaseCount to the quantity shipped so far. With 2 ordered and a CaseCount of 1, the
    // first scan gives 1 and leaves Confirmed at 0; the second gives 2 and sets it to 1.
    const double shipped = sqlite3_column_double(line_, 3) + sqlite3_column_double(line_, 4);
    sqlite3_reset(line_);
    if (!ok)
        return false;
    const bool full = shipped == ordered;
    sqlite3_bind_double(update_, 1, shipped);
    sqlite3_bind_int(update_, 2, 0);
    sqlite3_bind_int(update_, 3, full ? 1 : 0);
    sqlite3_bind_int(update_, 4, orderNumber);
    sqlite3_bind_int64(update_, 5, lineNumber);
    // No transaction is open here, so the update commits on its own before step returns.
    ok = step(update_, false);
    sqlite3_reset(update_);
    return ok;
}

bool BareDatabase::returnFile(std::int32_t orderNumber, const std::string& headerLine,
                              std::string& bytes) {
    bytes = headerLine + "\r\n";
    int lines = 0;
    double shipped = 0;
    // One transaction lets both reads see the same state of the order. returnLines must run first,
    // since it counts the lines and units that returnTotals prints.
    return ok() && exec("BEGIN") && returnLines(orderNumber, bytes, lines, shipped) &&
           returnTotals(orderNumber, lines, shipped, bytes) && exec("COMMIT");
}

bool BareDatabase::returnLines(std::int32_t orderNumber, std::string& bytes, int& lines,
                               double& shipped) {
    // Both numbers are positions in the SELECT below: columns 0 to 14 are copied as they are, 13
    // is Quantity_Shipped and 15 is Confirmed. Reordering the SELECT means changing them.
    constexpr int columns = 15;
    constexpr int shippedColumn = 13;
    sqlite3_stmt* select = prepare(
        "SELECT Line_Number, Section, Location, Sales_Category, Price_Class, Item_Number, "
        "Description, Size, Pack, Price, Retail, Quantity_Ordered, Delivery_Code, "
        "Quantity_Shipped, Exception_Code, Confirmed FROM Order_Detail WHERE Order_Number=? "
        "ORDER BY Line_Number");
    if (!select)
        return false;
    sqlite3_bind_int(select, 1, orderNumber);
    const std::string orderField = std::to_string(orderNumber) + '~';
    int result;
    while ((result = sqlite3_step(select)) == SQLITE_ROW) {
        bytes += orderField;
        for (int column = 0; column < columns; ++column)
            appendColumn(bytes, select, column);
        bytes += sqlite3_column_int(select, columns) == 1 ? "1~\r\n" : "0~\r\n";
        shipped += sqlite3_column_double(select, shippedColumn);
        ++lines;
    }
    sqlite3_finalize(select);
    // The loop stops on the end of the rows as well as on an error, and this tells them apart. An
    // order without lines is a success that adds nothing.
    if (result == SQLITE_DONE)
        return true;
    error_ = sqlite3_errmsg(db_);
    return false;
}

bool BareDatabase::returnTotals(std::int32_t orderNumber, int lines, double shipped,
                                std::string& bytes) {
    sqlite3_stmt* header = prepare("SELECT User_Number01, Bundles01, Start_Time01, End_Time01, "
                                   "PickArea, Order_Location FROM Order_Header "
                                   "WHERE Order_Number=? LIMIT 1");
    if (!header)
        return false;
    sqlite3_bind_int(header, 1, orderNumber);
    const bool found = sqlite3_step(header) == SQLITE_ROW;
    if (found) {
        // For order 100000 with two lines, three units, user 11 and no bundles, the line starts
        // "TTL100000~11~0~2~3~".
        bytes += "TTL" + std::to_string(orderNumber) + '~';
        appendColumn(bytes, header, 0);
        appendColumn(bytes, header, 1);
        bytes += std::to_string(lines) + '~';
        char digits[32];
        bytes.append(
            digits,
            std::to_chars(digits, digits + sizeof digits, shipped, std::chars_format::fixed).ptr);
        bytes += '~' + hhmmss(header, 2) + '~' + hhmmss(header, 3) + '~';
        appendColumn(bytes, header, 4);
        bytes += "\r\nLOC";
        appendColumn(bytes, header, 5);
        // appendColumn ended the location with '~'; turning that into '\r' gives the line its CRLF
        // end with no separator, so "LOC~" becomes "LOC\r\n".
        bytes.back() = '\r';
        bytes += '\n';
    } else {
        error_ = "no header row";
    }
    sqlite3_finalize(header);
    return found;
}

} // namespace tarvo::bench
