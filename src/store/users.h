#pragma once

#include "core/result.h"
#include "store/database.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tarvo::store {

// Whether a user name carries the administrator mark: its last seven
// characters, in upper case, are "E ADMIN".
bool hasAdminMark(const QString& userName);
// The shown name of an administrator: the trimmed text before the mark.
QString nameBeforeAdminMark(const QString& userName);

// The user a station shows: the number, the name (an administrator's with
// " *ADMIN* " after it) and whether they are an administrator.
struct StationUser {
    qint32 number = 0;
    QString name = QStringLiteral("N/A");
    bool isAdmin = false;
};

// The start-up lookup of the stored user number; an unknown number, or a
// database that cannot be read, is nobody signed on.
StationUser getUser(Database& db, qint32 userNumber);

// Stores the signed-on user's number.
Result<void> saveUserNumber(Database& db, qint32 userNumber);

// Passwords are kept only as salted one-way hashes (Argon2id). The stored
// text carries its own salt and cost, so a later change of cost still
// checks hashes made before it.
Result<QString> hashPassword(const QString& password);
bool passwordMatches(const QString& password, const QString& storedHash);

// Appends one user from the host's user file. The number text must read as a
// 32-bit whole number; the password is stored hashed.
Result<void> addUser(Database& db, const QString& userId, const QString& userName,
                     const QString& password, const QString& numberText);

// The sign-on identifiers of every user, in ascending order.
Result<QStringList> userIds(Database& db);

struct SignedOnUser {
    qint32 number = 0;
    QString name;
};

// The sign-on check: the first user with this identifier whose stored hash
// matches the typed password, trimmed of blanks; none when nobody matches.
// A failure only when the database fails.
Result<std::optional<SignedOnUser>> checkSignOn(Database& db, const QString& userId,
                                                const QString& typedPassword);

} // namespace tarvo::store
