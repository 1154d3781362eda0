#pragma once

#include "core/failure.h"
#include "core/result.h"
#include "store/database.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <unordered_map>

struct sqlite3_stmt;

namespace tarvo::store {

// One of the station's own statements, prepared once on a connection and run
// as often as needed with new values bound. It speaks to SQLite directly on
// the connection's handle; values are bound and read as Qt's SQLite driver
// binds and reads them, so that files written before read the same. It must
// not outlive its Database.
class Statement {
public:
    static Result<Statement> prepare(Database& db, const QString& sql);
    // The statement kept prepared on the connection for this text, prepared
    // at its first use. Whoever runs it resets it when done.
    static Result<Statement*> kept(Database& db, const QString& sql);

    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Slots count from 0. A null text binds Null, like a Null value.
    void bindNull(int slot);
    void bind(int slot, qint64 value);
    void bind(int slot, double value);
    void bind(int slot, QStringView text);
    void bind(int slot, const QVariant& value);

    // Steps to the next row: true on a row, false at the end, or the failure.
    // Read it as
    //     Result<bool> row = false;
    //     while ((row = statement.next()) && *row) ...
    //     if (!row) return row.failure();
    Result<bool> next();
    // Runs a statement that returns no rows.
    Result<void> run();
    // Ends the run, so that it holds no read lock, and keeps the bindings.
    void reset();

    // Columns of the current row, from 0. A Null reads as a null QVariant,
    // an integer as a 64-bit integer, a real as a double, a text as a QString.
    QVariant value(int column) const;
    // The columns of the rows it returns, and their names.
    int columnCount() const;
    QString columnName(int column) const;
    enum class Type { Integer, Real, Text, Blob, Null };
    Type type(int column) const;
    // A text as SQLite holds it, valid until the next step or reset.
    QByteArrayView utf8(int column) const;
    bool isNull(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    QString text(int column) const;

private:
    Statement(sqlite3_stmt* statement, void* db) : statement_(statement), db_(db) {}
    Failure lastFailure() const;

    sqlite3_stmt* statement_ = nullptr;
    void* db_ = nullptr; // the connection's sqlite3 handle
};

// The statements a connection keeps prepared, by their text.
class StatementCache {
public:
    std::unordered_map<QString, Statement> statements;
};

} // namespace tarvo::store
