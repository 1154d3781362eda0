#pragma once

#include "core/failure.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

namespace tarvo::store {

class StatementCache;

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
    static std::optional<Database> open(const QString& path, Failure* failure = nullptr);
    // Creates a new, empty file; fails when one exists. Provisioning only.
    static std::optional<Database> create(const QString& path, Failure* failure = nullptr);

    Database(Database&& other) noexcept;
    Database& operator=(Database&&) = delete;
    Database(const Database&) = delete;
    ~Database();

    // A statement that returns no rows.
    bool exec(const QString& sql, const QVariantList& params = {}, Failure* failure = nullptr);
    // All rows of a query.
    std::optional<std::vector<QSqlRecord>>
    select(const QString& sql, const QVariantList& params = {}, Failure* failure = nullptr);
    // Appends a row; columns are named by the station's code, values bound.
    bool insert(const QString& table, const QList<QPair<QString, QVariant>>& values,
                Failure* failure = nullptr);

    bool transaction(Failure* failure = nullptr);
    bool commit(Failure* failure = nullptr);
    void rollback();

    // The table catalogue.
    QStringList tables();
    QStringList columns(const QString& table);
    bool createTable(const QString& table, const QList<ColumnDef>& columns,
                     Failure* failure = nullptr);
    bool addColumn(const QString& table, const ColumnDef& column, Failure* failure = nullptr);

    QString connectionName() const { return connection_; }
    // The statements kept prepared on this connection (statement.h).
    StatementCache& statements();

    static Failure failureOf(const class QSqlError& error);

private:
    explicit Database(QString connection);
    static std::optional<Database> connect(const QString& path, const char* mode, Failure* failure);
    QString connection_;
    std::unique_ptr<StatementCache> statements_;
};

// The definition of one column as SQL, with the checks that make the column
// refuse what does not fit it.
QString columnSql(const ColumnDef& column);

} // namespace tarvo::store
