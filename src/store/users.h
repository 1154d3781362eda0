#pragma once

#include "core/failure.h"
#include "core/station_state.h"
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

// The start-up lookup of the stored user number: sets userNumber, userName
// and userIsAdmin; an unknown number leaves nobody signed on.
void getUser(StationState& state);

// Passwords are kept only as salted one-way hashes (Argon2id). The stored
// text carries its own salt and cost, so a later change of cost still
// checks hashes made before it.
std::optional<QString> hashPassword(const QString& password, Failure* failure = nullptr);
bool passwordMatches(const QString& password, const QString& storedHash);

// Appends one user from the host's user file. The number text must read as a
// 32-bit whole number; the password is stored hashed.
bool addUser(Database& db, const QString& userId, const QString& userName, const QString& password,
             const QString& numberText, Failure* failure = nullptr);

// The sign-on identifiers of every user, in ascending order.
std::optional<QStringList> userIds(const QString& dbPath, Failure* failure = nullptr);

struct SignedOnUser {
    qint32 number = 0;
    QString name;
};

// The sign-on check: the first user with this identifier whose stored hash
// matches the typed password, trimmed of blanks. False only when the
// database fails; no match leaves `user` empty.
bool checkSignOn(const QString& dbPath, const QString& userId, const QString& typedPassword,
                 std::optional<SignedOnUser>& user, Failure* failure = nullptr);

} // namespace tarvo::store
