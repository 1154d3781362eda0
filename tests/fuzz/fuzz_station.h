// What the fuzz targets that work on a station folder share: the Qt
// application the SQL driver needs, and a station folder with a host folder
// whose database goes back to its delivered state before each input.
#pragma once

#include "fuzz_check.h"
#include "station/station_state.h"
#include "store/schema.h"
#include "support/scripted_prompt.h"
#include "support/station_fixture.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarvo::fuzz {

class FuzzStation {
public:
    FuzzStation() : pristine_(startedDatabase(folder_.dbPath())) {
        check(QDir().mkpath(hostPath()), "host folder made");
    }

    // The state of a station of this folder, nobody signed on.
    StationState state() const {
        StationState state;
        state.appPath = appPath();
        state.dbPath = dbPath();
        state.hostPath = hostPath();
        return state;
    }
    QString appPath() const { return folder_.path(); }
    QString hostPath() const { return folder_.path() + QStringLiteral("host/"); }
    QString dbPath() const { return folder_.dbPath(); }
    const testing::StationFolder& folder() const { return folder_; }

    // Every connection is closed between inputs, so the file alone holds the
    // database: its log files go and the delivered bytes come back.
    void resetDatabase() const {
        QFile::remove(dbPath() + QStringLiteral("-wal"));
        QFile::remove(dbPath() + QStringLiteral("-shm"));
        writeFile(dbPath(), pristine_);
    }

    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                  file.write(bytes) == bytes.size(),
              "fuzz input written");
    }

    // The file holds the bytes, or is missing when there are none.
    static void placeFile(const QString& path, const std::optional<QByteArray>& bytes) {
        if (bytes)
            writeFile(path, *bytes);
        else
            QFile::remove(path);
    }

private:
    // The delivered file as a station's start-up leaves it: brought up to
    // the current layout.
    static QByteArray startedDatabase(const QString& path) {
        const store::Upkeep upkeep = store::upkeep(path);
        check(upkeep.areas && upkeep.options, "database brought up to date");
        QFile file(path);
        check(file.open(QIODevice::ReadOnly), "delivered database read");
        return file.readAll();
    }

    testing::StationFolder folder_;
    QByteArray pristine_;
};

// The input cut at each NUL byte: the parts in order, none past the last.
inline std::vector<QByteArray> splitInput(const uint8_t* data, size_t size) {
    std::vector<QByteArray> parts;
    for (const QByteArray& part :
         QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0'))
        parts.push_back(part);
    return parts;
}

} // namespace tarvo::fuzz

// A target that includes this header (one source file each) starts the Qt
// application before its first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return 0;
}
