#include "bare_sqlite.h"

#include <QFile>
#include <QList>

#include <sqlite3.h>

namespace tarvo::bench {

namespace {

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

Value text(const QByteArray& field) {
    return field.toStdString();
}

QList<QByteArray> fileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

} // namespace

OrderRows readOrderRows(const QString& orderFile, const QString& indexFile) {
    OrderRows rows;
    const QList<QByteArray> lines = fileLines(orderFile);
    if (lines.isEmpty())
        return rows;
    const QList<QByteArray> c = lines.first().split('~');
    const std::int64_t order = c[0].toLongLong();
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
        if (lines[i].isEmpty() || lines[i].startsWith("TTL") || f.size() < 18)
            continue;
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
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK) {
        error_ = db_ ? sqlite3_errmsg(db_) : "out of memory";
        return;
    }
    sqlite3_busy_timeout(db_, 5000);
    exec("PRAGMA journal_mode=WAL") && exec("PRAGMA synchronous=FULL");
}

BareDatabase::~BareDatabase() {
    for (sqlite3_stmt* statement : {code_, line_, update_})
        sqlite3_finalize(statement);
    sqlite3_close(db_);
}

bool BareDatabase::exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    error_ = message ? message : "error";
    sqlite3_free(message);
    return false;
}

sqlite3_stmt* BareDatabase::prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK)
        error_ = sqlite3_errmsg(db_);
    return statement;
}

bool BareDatabase::step(sqlite3_stmt* statement, bool wantRow) {
    const int result = sqlite3_step(statement);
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
        sqlite3_reset(insert);
        if (!ok)
            break;
    }
    sqlite3_finalize(insert);
    return ok;
}

bool BareDatabase::import(const OrderRows& rows) {
    if (!ok() || !exec("BEGIN IMMEDIATE"))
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
    exec("ROLLBACK");
    return false;
}

bool BareDatabase::scan(std::int64_t code, std::int32_t orderNumber) {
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
    bool ok = step(code_, true) && sqlite3_data_count(code_) > 0;
    const std::int64_t item = ok ? sqlite3_column_int64(code_, 0) : 0;
    sqlite3_reset(code_);
    if (!ok)
        return false;
    sqlite3_bind_int(line_, 1, orderNumber);
    sqlite3_bind_int64(line_, 2, item);
    ok = step(line_, true) && sqlite3_data_count(line_) > 0;
    const std::int64_t lineNumber = sqlite3_column_int64(line_, 0);
    const double ordered = sqlite3_column_double(line_, 2);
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
    ok = step(update_, false);
    sqlite3_reset(update_);
    return ok;
}

} // namespace tarvo::bench
