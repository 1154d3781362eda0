/*
 * Looks up, adds and signs on users. addUser stores a hash made by hashPassword, and checkSignOn
 * tests typed passwords against it through passwordMatches, so the two must agree on the hash
 * format. getUser needs no password: it turns a stored number into the name to show.
 * saveUserNumber keeps that number among the options, where readSettings picks it up.
 */
#include "store/users.h"

#include "core/numbers.h"
#include "core/text.h"
#include "store/settings.h"

#include <sodium.h>

namespace tarvo::store {

namespace {

#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
// Fuzzing builds hash at the least cost Argon2id allows, so that a fuzzed
// user file loads in microseconds. Such a build never goes to a station.
constexpr unsigned long long hashOps = crypto_pwhash_OPSLIMIT_MIN;
constexpr size_t hashMemory = crypto_pwhash_MEMLIMIT_MIN;
#else
// Tuned so that one hash takes some 20 ms here: a file of a thousand users
// loads in well under a minute, and each guess at a stolen hash costs as much.
constexpr unsigned long long hashOps = 2;
// 32 shifted left by 20 gives 33,554,432 bytes, so each hash takes 32 MiB.
constexpr size_t hashMemory = size_t(32) << 20;
#endif

bool sodiumReady() {
    // The static is set on the first call, and later calls reuse the result. sodium_init returns 1
    // when the library is already set up, so a test for 0 alone would be wrong.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

bool hasAdminMark(const QString& userName) {
    return userName.right(7).toUpper() == u"E ADMIN";
}

QString nameBeforeAdminMark(const QString& userName) {
    // Expects a name that passed hasAdminMark, as it cuts the last seven characters whatever they
    // are: "SMITH E ADMIN" leaves "SMITH".
    return userName.left(userName.size() - 7).trimmed();
}

StationUser getUser(Database& db, qint32 userNumber) {
    // A database that cannot be read is nobody signed on.
    const auto rows = db.select(QStringLiteral("SELECT UserNumber, UserName FROM Users "
                                               "WHERE UserNumber=? LIMIT 1"),
                                {userNumber});
    StationUser user;
    // A failed read and an unknown number both leave number 0 and name "N/A".
    if (rows && !rows->empty()) {
        user.number = rows->front().value(0).toInt();
        user.name = rows->front().value(1).toString();
    }
    // Tested before the name is rewritten, because a name ending in " *ADMIN* " no longer carries
    // the mark.
    user.isAdmin = hasAdminMark(user.name);
    if (user.isAdmin)
        user.name = nameBeforeAdminMark(user.name) + QStringLiteral(" *ADMIN* ");
    return user;
}

Result<void> saveUserNumber(Database& db, qint32 userNumber) {
    return saveSetting(db, UserNumberOption, QString::number(userNumber));
}

Result<QString> hashPassword(const QString& password) {
    const QByteArray bytes = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (!sodiumReady() ||
        crypto_pwhash_str_alg(hash, bytes.constData(), quint64(bytes.size()), hashOps, hashMemory,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return Failure{7, QStringLiteral("Out of memory")};
    return QString::fromLatin1(hash);
}

bool passwordMatches(const QString& password, const QString& storedHash) {
    const QByteArray hash = storedHash.toLatin1();
    const QByteArray bytes = password.toUtf8();
    // A stored text too long to be a hash counts as no match.
    return sodiumReady() && hash.size() < crypto_pwhash_STRBYTES &&
           crypto_pwhash_str_verify(hash.constData(), bytes.constData(), quint64(bytes.size())) ==
               0;
}

Result<void> addUser(Database& db, const QString& userId, const QString& userName,
                     const QString& password, const QString& numberText) {
    // Checked before hashing, so a row with a bad number fails without the cost of a hash.
    const auto number = toWholeNumber(numberText, 32);
    if (!number)
        return number.failure();
    const auto hash = hashPassword(password);
    if (!hash)
        return hash.failure();
    return db.insert(QStringLiteral("Users"), {{"UserID", userId},
                                               {"UserName", userName},
                                               {"UserPassword", *hash},
                                               {"UserNumber", qint32(*number)}});
}

Result<QStringList> userIds(Database& db) {
    const auto rows =
        db.select(QStringLiteral("SELECT UserID FROM Users ORDER BY UserID COLLATE NOCASE"));
    if (!rows)
        return rows.failure();
    QStringList ids;
    for (const auto& row : *rows)
        ids << row.value(0).toString();
    return ids;
}

Result<std::optional<SignedOnUser>> checkSignOn(Database& db, const QString& userId,
                                                const QString& typedPassword) {
    const auto rows = db.select(QStringLiteral("SELECT UserNumber, UserName, UserPassword "
                                               "FROM Users WHERE UserID=? ORDER BY rowid"),
                                {userId});
    if (!rows)
        return rows.failure();
    const QString password = trimBlanks(typedPassword);
    // An identifier may occur in several rows; each is checked in turn, the lowest rowid first,
    // until one matches.
    for (const auto& row : *rows)
        if (passwordMatches(password, row.value(2).toString()))
            return std::optional<SignedOnUser>(
                SignedOnUser{row.value(0).toInt(), row.value(1).toString()});
    // An empty optional within a success: the query worked, but no password matched or the
    // identifier is unknown.
    return std::optional<SignedOnUser>();
}

} // namespace tarvo::store
