#pragma once

#include "core/failure.h"
#include "core/result.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <utility>
#include <vector>

struct sqlite3;

namespace tarvo::store {

class StatementCache;

// One row of what a query returned: its values by column, under the names
// the query gives its columns. A name is found whatever its case, as SQLite
// finds one. A Null reads as a null value; a column out of range, or a name
// no column has, reads as an invalid value and as Null.
class Record {
public:
    Record() = default;
    Record(QStringList names, QVariantList values)
        : names_(std::move(names)), values_(std::move(values)) {}

    int count() const { return int(values_.size()); }
    bool isEmpty() const { return values_.isEmpty(); }
    QString fieldName(int column) const { return names_.value(column); }
    // The first column of that name; -1 when there is none.
    int indexOf(QStringView name) const;
    bool contains(QStringView name) const { return indexOf(name) >= 0; }
    QVariant value(int column) const { return values_.value(column); }
    QVariant value(QStringView name) const { return value(indexOf(name)); }
    bool isNull(int column) const { return values_.value(column).isNull(); }
    bool isNull(QStringView name) const { return isNull(indexOf(name)); }

private:
    QStringList names_;
    QVariantList values_;
};

// A column as the table catalogue defines it: a 32-bit integer or a text of a
// given maximum size.
struct ColumnDef {
    enum class Kind { Integer32, Text };
    QString name;
    Kind kind = Kind::Integer32;
    int size = 0;           // texts only
    bool allowEmpty = true; // texts only
    QVariant defaultValue;
};

// One connection to the local database file. Every value from a file or a
// person reaches SQLite as a bound parameter; SQL text is always the
// station's own.
class Database {
public:
    // Opens an existing file for reading and writing; never creates one.
    static Result<Database> open(const QString& path);
    // Creates a new, empty file; fails when one exists. Provisioning only.
    static Result<Database> create(const QString& path);

    Database(Database&& other) noexcept;
    Database& operator=(Database&&) = delete;
    Database(const Database&) = delete;
    ~Database();

    // A statement that returns no rows.
    Result<void> exec(const QString& sql, const QVariantList& params = {});
    // All rows of a query.
    Result<std::vector<Record>> select(const QString& sql, const QVariantList& params = {});
    // Appends a row; columns are named by the station's code, values bound.
    Result<void> insert(const QString& table, const QList<QPair<QString, QVariant>>& values);

    Result<void> transaction();
    Result<void> commit();
    void rollback();

    // The table catalogue.
    QStringList tables();
    QStringList columns(const QString& table);
    Result<void> createTable(const QString& table, const QList<ColumnDef>& columns);
    Result<void> addColumn(const QString& table, const ColumnDef& column);

    // The connection's own SQLite handle (a sqlite3*); null when it is not
    // open.
    void* sqliteHandle() const;
    // The statements kept prepared on this connection (statement.h).
    StatementCache& statements();

private:
    explicit Database(sqlite3* handle);
    static Result<Database> connect(const QString& path, const char* mode);
    sqlite3* handle_ = nullptr;
    std::unique_ptr<StatementCache> statements_;
};

// The definition of one column as SQL, with the checks that make the column
// refuse what does not fit it.
QString columnSql(const ColumnDef& column);

} // namespace tarvo::store
