/*
 * Provides a throwaway station folder and the means to arrange and inspect its database. A failing
 * step throws std::runtime_error with the cause, so a test does not go on with a half-built
 * station. exec() and scalar() each open a connection of their own through db(), apart from any
 * the test holds.
 */
#include "support/station_fixture.h"

#include "device/wave.h"
#include "store/schema.h"

#include <QFile>

#include <stdexcept>

namespace tarvo::testing {

StationFolder::StationFolder(bool withDatabase) {
    // QTemporaryDir does not throw when it fails, so this check has to come before path() is used.
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    if (withDatabase)
        if (const auto created = store::createDeliveredDatabase(dbPath()); !created)
            throw std::runtime_error(created.failure().text().toStdString());
    // A provisioned station has its alert sound.
    QFile sound(path() + QStringLiteral("tarvo.WAV"));
    // write() returns -1 on an error and 0 for an empty sound; both count as failure.
    if (!sound.open(QIODevice::WriteOnly) || sound.write(device::alertToneWave()) <= 0)
        throw std::runtime_error("cannot write the alert sound");
}

store::Database StationFolder::db() const {
    auto db = store::Database::open(dbPath());
    if (!db)
        throw std::runtime_error(db.failure().text().toStdString());
    // *db is an lvalue inside the result object, so without the move the return would ask for a
    // copy.
    return std::move(*db);
}

void StationFolder::exec(const QString& sql, const QVariantList& params) const {
    if (const auto done = db().exec(sql, params); !done)
        throw std::runtime_error((sql + ": " + done.failure().text()).toStdString());
}

QVariant StationFolder::scalar(const QString& sql, const QVariantList& params) const {
    // The temporary connection is destroyed at the end of this statement, so the rows must not
    // depend on it when they are read below.
    const auto rows = db().select(sql, params);
    if (!rows)
        throw std::runtime_error((sql + ": " + rows.failure().text()).toStdString());
    // Only the first column of the first row is returned. A query that matches nothing gives an
    // invalid QVariant, not an exception.
    return rows->empty() ? QVariant() : rows->front().value(0);
}

// Six lines of order 4711: line, section, location, category, item,
// description, size, pack, ordered, delivery code, shipped, exception code,
// confirmed. Lines 3 and 6 share section and location; line 2 is in units;
// line 4 has no section; lines 4 and 5 are confirmed, 5 as an exception.
void StationFolder::addSampleOrder() const {
    // The number 4711 is written out here and in each detail row; it has to stay equal to
    // sampleOrder.
    exec("INSERT INTO Order_Header (Order_Number, Order_Date, C_Number, C_Name, C_Address, "
         "C_City, C_State, C_Zip, C_Truck, C_Stop, C_RouteName, C_TaxState, C_TaxCounty, "
         "C_TaxCity, Order_Location, FileCount, FileCountTotal, PickArea, Start_Time01, "
         "Bundles01, User_Number01, Finalized01) VALUES (4711, '2024-03-15', 'C100', "
         "'CORNER MART', '12 MAIN ST', 'SPRINGFIELD', 'IL', '62701', '07', '3', 'NORTH LOOP', "
         "'IL', 'SANGAMON', '', 'DOCK 4', 1, 2, 'A', '08:00:00', 2.5, 7, 0)");
    exec("INSERT INTO Order_Detail (Line_Number, Section, Location, Sales_Category, "
         "Item_Number, Description, Size, Pack, Quantity_Ordered, Delivery_Code, "
         "Quantity_Shipped, Exception_Code, Confirmed, Order_Number, Price_Class) VALUES "
         "(1, 'B', 'B-02', 1, 1001, 'MARLBORO RED', 'KS', '10', 5, '', 0, 0, 0, 4711, ''),"
         "(2, 'A', 'A-10', 3, 2002, 'CHIPS & DIP', '1OZ', '24', 2, 'U', 0, 0, 0, 4711, ''),"
         "(3, 'A', 'A-01', 3, 2003, 'ZESTY NUTS', '2OZ', '12', 4, NULL, 2, 0, 0, 4711, ''),"
         "(4, '', 'X-9', 2, 3004, 'APPLE JUICE', '1L', '6', 1.5, '', 1.5, 0, 1, 4711, ''),"
         "(5, 'B', 'B-01', 0, 5005, 'BAGS', '', '100', 3, '', 2, 2, 1, 4711, ''),"
         "(6, 'A', 'A-01', 3, 2006, 'ALMONDS', '2OZ', '12', 1, '', NULL, 0, 0, 4711, '')");
}

} // namespace tarvo::testing
