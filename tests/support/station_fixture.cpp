#include "station_fixture.h"

#include "schema.h"

#include <stdexcept>

namespace tarvo::testing {

StationFolder::StationFolder(bool withDatabase) {
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    Failure failure;
    if (withDatabase && !store::createDeliveredDatabase(dbPath(), &failure))
        throw std::runtime_error(failure.text().toStdString());
}

store::Database StationFolder::db() const {
    Failure failure;
    auto db = store::Database::open(dbPath(), &failure);
    if (!db)
        throw std::runtime_error(failure.text().toStdString());
    return std::move(*db);
}

void StationFolder::exec(const QString& sql, const QVariantList& params) const {
    Failure failure;
    if (!db().exec(sql, params, &failure))
        throw std::runtime_error((sql + ": " + failure.text()).toStdString());
}

QVariant StationFolder::scalar(const QString& sql, const QVariantList& params) const {
    Failure failure;
    auto rows = db().select(sql, params, &failure);
    if (!rows)
        throw std::runtime_error((sql + ": " + failure.text()).toStdString());
    return rows->empty() ? QVariant() : rows->front().value(0);
}

} // namespace tarvo::testing
