#include "store/database.h"

#include "store/statement.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QUrl>

namespace tarvo::store {

namespace {

QAtomicInt nextConnection;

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

Failure Database::failureOf(const QSqlError& error) {
    bool ok = false;
    int number = error.nativeErrorCode().toInt(&ok);
    if (!ok)
        number = int(error.type());
    QString description = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return {number, description};
}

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

Result<Database> Database::connect(const QString& path, const char* mode) {
    const QString name = QStringLiteral("tarvo-%1").arg(nextConnection.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // A URI with mode=rw opens the file only when it exists.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
        db.setDatabaseName(
            QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
            QStringLiteral("?mode=") + QLatin1String(mode));
        if (!db.open()) {
            const Failure failure = failureOf(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            return failure;
        }
    }
    Database database(name);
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

Database::Database(QString connection)
    : connection_(std::move(connection)), statements_(std::make_unique<StatementCache>()) {}

Database::Database(Database&& other) noexcept
    : connection_(std::move(other.connection_)), statements_(std::move(other.statements_)) {
    other.connection_.clear();
}

void* Database::sqliteHandle() const {
    const QVariant handle = QSqlDatabase::database(connection_, false).driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<void* const*>(handle.constData());
}

StatementCache& Database::statements() {
    return *statements_;
}

// The kept statements go before the connection they run on.
Database::~Database() {
    statements_.reset();
    if (connection_.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}

// Every statement runs through the one API the per-line statements use, on
// the connection's own SQLite handle; the Qt driver only opens and closes it.
Result<void> Database::exec(const QString& sql, const QVariantList& params) {
    auto statement = prepared(*this, sql, params);
    if (!statement)
        return statement.failure();
    return statement->run();
}

Result<std::vector<QSqlRecord>> Database::select(const QString& sql, const QVariantList& params) {
    auto statement = prepared(*this, sql, params);
    if (!statement)
        return statement.failure();
    // Rows read as the Qt driver reads them: named fields, a Null as a null
    // text, an integer as a 64-bit integer.
    QSqlRecord shape;
    for (int column = 0; column < statement->columnCount(); ++column)
        shape.append(QSqlField(statement->columnName(column)));
    std::vector<QSqlRecord> rows;
    Result<bool> row = false;
    while ((row = statement->next()) && *row) {
        QSqlRecord record = shape;
        for (int column = 0; column < record.count(); ++column)
            record.setValue(column, statement->value(column));
        rows.push_back(std::move(record));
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
