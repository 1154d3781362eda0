/*
 * Runs a query and folds the separate rows and failure that select gives into one Result.
 */
#include "store/rows.h"

namespace tarvo::store {

Result<std::vector<QSqlRecord>> rowsOf(Database& db, const QString& sql,
                                       const QVariantList& params) {
    Failure failure;
    auto rows = db.select(sql, params, &failure);
    if (!rows)
        return failure;
    return std::move(*rows);
}

} // namespace tarvo::store
