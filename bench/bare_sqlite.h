#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tarvo::bench {

// What the limits beside the station do with nothing in between: the SQLite
// C API, statements prepared once, values already converted.
using Value = std::variant<std::monostate, std::int64_t, double, std::string>;
using Row = std::vector<Value>;

// The rows an order pair comes to, split and converted before any clock runs.
struct OrderRows {
    std::vector<Row> lines; // the columns of Order_Detail, in table order
    Row header;             // the columns of Order_Header, in table order
    std::vector<Row> codes; // UPC_Number, Item_Number, Type, Order_Number
};
OrderRows readOrderRows(const QString& orderFile, const QString& indexFile);

class BareDatabase {
public:
    // Opens the file as the station does: WAL journal, synchronous=FULL.
    explicit BareDatabase(const QString& path);
    ~BareDatabase();
    BareDatabase(const BareDatabase&) = delete;
    BareDatabase& operator=(const BareDatabase&) = delete;

    bool ok() const { return db_ != nullptr && error_.empty(); }
    const std::string& error() const { return error_; }

    // Inserts the rows of an order in one transaction, with the page cache
    // the station's import sets.
    bool import(const OrderRows& rows);
    // One scan: the code's item, the item's first line, one committed update
    // that adds the counted quantity and confirms the line when it is full.
    bool scan(std::int64_t code, std::int32_t orderNumber);
    // The bytes of the order's return file: the header line given, the
    // order lines in line order, the totals and the location line, read
    // with one statement each and formatted straight into one buffer.
    bool returnFile(std::int32_t orderNumber, const std::string& headerLine, std::string& bytes);

private:
    bool exec(const char* sql);
    sqlite3_stmt* prepare(const char* sql);
    bool insertAll(const char* sql, const std::vector<Row>& rows);
    bool step(sqlite3_stmt* statement, bool wantRow);
    bool returnLines(std::int32_t orderNumber, std::string& bytes, int& lines, double& shipped);
    bool returnTotals(std::int32_t orderNumber, int lines, double shipped, std::string& bytes);

    sqlite3* db_ = nullptr;
    std::string error_;
    sqlite3_stmt* code_ = nullptr;
    sqlite3_stmt* line_ = nullptr;
    sqlite3_stmt* update_ = nullptr;
};

} // namespace tarvo::bench
