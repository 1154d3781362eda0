#include "users.h"

#include "database.h"

namespace tarvo::store {

bool hasAdminMark(const QString& userName) {
    return userName.right(7).toUpper() == u"E ADMIN";
}

QString nameBeforeAdminMark(const QString& userName) {
    return userName.left(userName.size() - 7).trimmed();
}

void getUser(StationState& state) {
    std::optional<std::vector<QSqlRecord>> rows;
    if (auto db = Database::open(state.dbPath))
        rows = db->select(QStringLiteral("SELECT UserNumber, UserName FROM Users "
                                         "WHERE UserNumber=? LIMIT 1"),
                          {state.userNumber});
    if (rows && !rows->empty()) {
        state.userNumber = rows->front().value(0).toInt();
        state.userName = rows->front().value(1).toString();
    } else {
        state.userNumber = 0;
        state.userName = QStringLiteral("N/A");
    }
    state.userIsAdmin = hasAdminMark(state.userName);
    if (state.userIsAdmin)
        state.userName = nameBeforeAdminMark(state.userName) + QStringLiteral(" *ADMIN* ");
}

} // namespace tarvo::store
