#include "store/database.h"

#include "store/statement.h"

#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <utility>

namespace tarvo::store {

namespace {

// How long a statement waits for another connection's lock before it fails.
constexpr int busyTimeoutMs = 5000;

QString quoted(const QString& name) {
    QString escaped = name;
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

// A statement of the station's own, prepared on the connection and its values
// bound; the failure when SQLite refuses it.
Result<Statement> prepared(Database& db, const QString& sql, const QVariantList& params) {
    auto statement = Statement::prepare(db, sql);
    if (!statement)
        return statement.failure();
    for (int i = 0; i < params.size(); ++i)
        statement->bind(i, params[i]);
    return statement;
}

} // namespace

Result<Database> Database::open(const QString& path) {
    if (!QFileInfo(path).isFile())
        return Failure{2, QStringLiteral("File not found: ") + path};
    return connect(path, "rw");
}

Result<Database> Database::create(const QString& path) {
    if (QFileInfo::exists(path))
        return Failure{17, QStringLiteral("File exists: ") + path};
    return connect(path, "rwc");
}

// The connection is SQLite's own, opened here: no driver between the
// station and the file. A URI with mode=rw opens the file only when it
// exists; with mode=rwc it also creates it.
Result<Database> Database::connect(const QString& path, const char* mode) {
    const QByteArray uri =
        (QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
         QStringLiteral("?mode=") + QLatin1String(mode))
            .toUtf8();
    sqlite3* handle = nullptr;
    const int opened =
        sqlite3_open_v2(uri.constData(), &handle,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI |
                            SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE,
                        nullptr);
    if (opened != SQLITE_OK) {
        // Without a handle SQLite names the failure itself ("out of memory").
        const Failure failure{
            opened, QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(handle)))};
        sqlite3_close(handle);
        return failure;
    }
    sqlite3_busy_timeout(handle, busyTimeoutMs);
    // Failures carry SQLite's extended codes (a constraint names its kind).
    sqlite3_extended_result_codes(handle, 1);
    Database database(handle);
    // Every change is on disk before the screen shows it. Reading the schema
    // here also turns a file that is not a database into a failure at once.
    if (auto done = database.exec(QStringLiteral("PRAGMA journal_mode=WAL")); !done)
        return done.failure();
    if (auto done = database.exec(QStringLiteral("PRAGMA synchronous=FULL")); !done)
        return done.failure();
    // Reads come straight from the file's pages in memory: a long order's
    // list reads its lines in list order, from all over the file, and a
    // page cache of its own would read most pages again for each line.
    if (auto done = database.exec(QStringLiteral("PRAGMA mmap_size=268435456")); !done)
        return done.failure();
    if (auto read = database.select(QStringLiteral("SELECT count(*) FROM sqlite_master")); !read)
        return read.failure();
    return database;
}

Database::Database(sqlite3* handle)
    : handle_(handle), statements_(std::make_unique<StatementCache>()) {}

Database::Database(Database&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), statements_(std::move(other.statements_)) {}

void* Database::sqliteHandle() const {
    return handle_;
}

StatementCache& Database::statements() {
    return *statements_;
}

// The kept statements go before the connection they run on.
Database::~Database() {
    statements_.reset();
    // A statement still kept elsewhere closes the connection when it goes.
    sqlite3_close_v2(handle_);
}

// Every statement runs through the one API the per-line statements use, on
// the connection's SQLite handle.
Result<void> Database::exec(const QString& sql, const QVariantList& params) {
    auto statement = prepared(*this, sql, params);
    if (!statement)
        return statement.failure();
    return statement->run();
}

int Record::indexOf(QStringView name) const {
    for (int column = 0; column < names_.size(); ++column)
        if (name.compare(names_[column], Qt::CaseInsensitive) == 0)
            return column;
    return -1;
}

Result<std::vector<Record>> Database::select(const QString& sql, const QVariantList& params) {
    auto statement = prepared(*this, sql, params);
    if (!statement)
        return statement.failure();
    // Rows read with their columns' names; a Null as a null value, an
    // integer as a 64-bit integer.
    QStringList names;
    for (int column = 0; column < statement->columnCount(); ++column)
        names << statement->columnName(column);
    std::vector<Record> rows;
    Result<bool> row = false;
    while ((row = statement->next()) && *row) {
        QVariantList values;
        values.reserve(names.size());
        for (int column = 0; column < names.size(); ++column)
            values << statement->value(column);
        rows.emplace_back(names, std::move(values));
    }
    if (!row)
        return row.failure();
    return rows;
}

Result<void> Database::insert(const QString& table, const QList<QPair<QString, QVariant>>& values) {
    QStringList names;
    QStringList marks;
    QVariantList params;
    for (const auto& [name, value] : values) {
        names << quoted(name);
        marks << QStringLiteral("?");
        params << value;
    }
    return exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(quoted(table), names.join(u','), marks.join(u',')),
                params);
}

Result<void> Database::transaction() {
    return exec(QStringLiteral("BEGIN IMMEDIATE"));
}

Result<void> Database::commit() {
    return exec(QStringLiteral("COMMIT"));
}

// A rollback that fails leaves nothing more to undo.
void Database::rollback() {
    (void)exec(QStringLiteral("ROLLBACK"));
}

QStringList Database::tables() {
    QStringList names;
    if (auto rows = select(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'")))
        for (const auto& row : *rows)
            names << row.value(0).toString();
    return names;
}

QStringList Database::columns(const QString& table) {
    QStringList names;
    if (auto rows = select(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
        for (const auto& row : *rows)
            names << row.value(0).toString();
    return names;
}

QString columnSql(const ColumnDef& column) {
    const QString name = quoted(column.name);
    QString sql;
    if (column.kind == ColumnDef::Kind::Integer32) {
        sql = name +
              QStringLiteral(" INTEGER CHECK (%1 BETWEEN -2147483648 AND 2147483647)").arg(name);
        if (column.defaultValue.isValid())
            sql += QStringLiteral(" DEFAULT %1").arg(column.defaultValue.toLongLong());
    } else {
        sql = name + QStringLiteral(" TEXT CHECK (length(%1) <= %2)").arg(name).arg(column.size);
        if (!column.allowEmpty)
            sql += QStringLiteral(" CHECK (%1 <> '')").arg(name);
    }
    return sql;
}

Result<void> Database::createTable(const QString& table, const QList<ColumnDef>& columns) {
    QStringList defs;
    for (const auto& column : columns)
        defs << columnSql(column);
    return exec(QStringLiteral("CREATE TABLE %1 (%2) STRICT").arg(quoted(table), defs.join(u',')));
}

Result<void> Database::addColumn(const QString& table, const ColumnDef& column) {
    return exec(
        QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoted(table), columnSql(column)));
}

} // namespace tarvo::store
