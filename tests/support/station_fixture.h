#pragma once

#include "store/database.h"

#include <QTemporaryDir>

namespace tarvo::testing {

// A station folder in a temporary directory holding a delivered database and
// the alert sound.
class StationFolder {
public:
    explicit StationFolder(bool withDatabase = true);

    QString path() const { return dir_.path() + u'/'; }
    QString dbPath() const { return path() + QStringLiteral("tarvo.mdb"); }
    // A connection for arranging and checking rows.
    store::Database db() const;
    // Runs a statement of the test's own and fails the test when it fails.
    void exec(const QString& sql, const QVariantList& params = {}) const;
    QVariant scalar(const QString& sql, const QVariantList& params = {}) const;

    // Order 4711 in the order tables: a header and six lines (see the .cpp).
    static constexpr qint32 sampleOrder = 4711;
    void addSampleOrder() const;

private:
    QTemporaryDir dir_;
};

} // namespace tarvo::testing
