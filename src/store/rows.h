#pragma once

#include "core/result.h"
#include "store/database.h"

#include <vector>

namespace tarvo::store {

// All rows of a query, or its failure: the form the named operations of the
// store return their reads in.
Result<std::vector<QSqlRecord>> rowsOf(Database& db, const QString& sql,
                                       const QVariantList& params = {});

} // namespace tarvo::store
