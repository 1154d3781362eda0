/*
 * Runs prepared SQL straight on a connection's SQLite handle. A statement comes from prepare(), or
 * from kept(), which shares one per SQL text; the caller binds values, steps with next(), reads
 * columns while it is on a row, then calls reset(). Binding belongs before the first step or after
 * a reset, since SQLite refuses it during a run. Bindings survive a reset, so a kept statement
 * carries the values of its last use until they are bound anew.
 */
#include "store/statement.h"

#include <sqlite3.h>

#include <utility>

namespace tarvo::store {

namespace {

// SQLite keeps just the latest error on a connection, so this must be called before anything else
// uses the handle.
Failure failureOf(sqlite3* db) {
    return {sqlite3_errcode(db), QString::fromUtf8(sqlite3_errmsg(db))};
}

} // namespace

Result<Statement> Statement::prepare(Database& db, const QString& sql) {
    auto* handle = static_cast<sqlite3*>(db.sqliteHandle());
    if (!handle)
        return Failure{1, QStringLiteral("The database connection is not open")};
    sqlite3_stmt* statement = nullptr;
    // The length is in bytes, two for each UTF-16 unit. The persistent flag tells SQLite that the
    // statement will stay around for long.
    if (sqlite3_prepare16_v3(handle, sql.utf16(), int(sql.size() * sizeof(QChar)),
                             SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        const Failure failure = failureOf(handle);
        sqlite3_finalize(statement);
        return failure;
    }
    return Statement(statement, handle);
}

Result<Statement*> Statement::kept(Database& db, const QString& sql) {
    auto& statements = db.statements().statements;
    if (const auto found = statements.find(sql); found != statements.end())
        return &found->second;
    auto statement = prepare(db, sql);
    if (!statement)
        return statement.failure();
    // Pointers to elements of an unordered_map stay valid when it grows, so those handed out
    // earlier survive this insertion.
    return &statements.emplace(sql, std::move(*statement)).first->second;
}

// Emptying the source matters: its destructor also finalizes, which does nothing on null, while
// finalizing the same statement twice would corrupt memory.
Statement::Statement(Statement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)), db_(other.db_) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(statement_);
        statement_ = std::exchange(other.statement_, nullptr);
        db_ = other.db_;
    }
    return *this;
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

void Statement::bindNull(int slot) {
    sqlite3_bind_null(statement_, slot + 1);
}

void Statement::bind(int slot, qint64 value) {
    sqlite3_bind_int64(statement_, slot + 1, value);
}

void Statement::bind(int slot, double value) {
    sqlite3_bind_double(statement_, slot + 1, value);
}

void Statement::bind(int slot, QStringView text) {
    // A default QString binds Null; an empty but non-null one binds an empty text.
    if (text.isNull())
        return bindNull(slot);
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the view may point to a
    // temporary, as in the default case of the QVariant overload.
    sqlite3_bind_text16(statement_, slot + 1, text.utf16(), int(text.size() * sizeof(QChar)),
                        SQLITE_TRANSIENT);
}

// As the Qt driver binds a value.
void Statement::bind(int slot, const QVariant& value) {
    if (value.isNull())
        return bindNull(slot);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return bind(slot, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return bind(slot, value.toDouble());
    case QMetaType::QString: {
        const QString* text = static_cast<const QString*>(value.constData());
        return bind(slot, QStringView(*text));
    }
    case QMetaType::QByteArray: {
        const QByteArray* bytes = static_cast<const QByteArray*>(value.constData());
        sqlite3_bind_blob(statement_, slot + 1, bytes->constData(), int(bytes->size()),
                          SQLITE_TRANSIENT);
        return;
    }
    default:
        return bind(slot, QStringView(value.toString()));
    }
}

Failure Statement::lastFailure() const {
    return failureOf(static_cast<sqlite3*>(db_));
}

Result<bool> Statement::next() {
    const int result = sqlite3_step(statement_);
    if (result != SQLITE_ROW && result != SQLITE_DONE)
        return lastFailure();
    return result == SQLITE_ROW;
}

Result<void> Statement::run() {
    const Result<bool> ran = next();
    // Resets after a failed step too; ran already holds the failure, read before the reset.
    reset();
    if (!ran)
        return ran.failure();
    return {};
}

void Statement::reset() {
    sqlite3_reset(statement_);
}

QVariant Statement::value(int column) const {
    switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(statement_, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement_, column);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(statement_, column)),
                          sqlite3_column_bytes(statement_, column));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    default:
        return text(column);
    }
}

int Statement::columnCount() const {
    return sqlite3_column_count(statement_);
}

QString Statement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(statement_, column));
}

// Ask for the type before reading an integer or real as text: that conversion happens in place and
// leaves SQLite's type for the column undefined.
Statement::Type Statement::type(int column) const {
    switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER:
        return Type::Integer;
    case SQLITE_FLOAT:
        return Type::Real;
    case SQLITE_BLOB:
        return Type::Blob;
    case SQLITE_NULL:
        return Type::Null;
    default:
        return Type::Text;
    }
}

QByteArrayView Statement::utf8(int column) const {
    // The text call comes first because it converts the value to UTF-8; the byte count then fits
    // that form.
    const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return QByteArrayView(chars, sqlite3_column_bytes(statement_, column));
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

qint64 Statement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

double Statement::real(int column) const {
    return sqlite3_column_double(statement_, column);
}

QString Statement::text(int column) const {
    const void* chars = sqlite3_column_text16(statement_, column);
    const int bytes = sqlite3_column_bytes16(statement_, column);
    // Ten bytes of UTF-16 make a length of 5. A Null column gives a null pointer and 0 bytes,
    // hence a null QString.
    return QString(static_cast<const QChar*>(chars), bytes / qsizetype(sizeof(QChar)));
}

} // namespace tarvo::store
