#include "station_fixture.h"

#include "schema.h"
#include "wave.h"

#include <QFile>

#include <stdexcept>

namespace tarvo::testing {

StationFolder::StationFolder(bool withDatabase) {
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    Failure failure;
    if (withDatabase && !store::createDeliveredDatabase(dbPath(), &failure))
        throw std::runtime_error(failure.text().toStdString());
    // A provisioned station has its alert sound.
    QFile sound(path() + QStringLiteral("tarvo.WAV"));
    if (!sound.open(QIODevice::WriteOnly) || sound.write(device::alertToneWave()) <= 0)
        throw std::runtime_error("cannot write the alert sound");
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
