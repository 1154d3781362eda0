#pragma once

#include "store/schema.h"
#include "support/scripted_station.h"
#include "support/station_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tarvo::testing {

// A program folder and a host folder; a base, so that they outlive the
// station that works in them.
struct StationFolders {
    StationFolder folder;
    QTemporaryDir hostDir;
};

// A scripted station in a temporary program folder, beside a host data
// folder with its OUT, PND and RTN folders, user 7 signed on.
struct HostedStation : StationFolders, ScriptedStation {
    HostedStation() {
        for (const char* sub : {"OUT", "PND", "RTN"})
            QDir(hostDir.path()).mkpath(sub);
        store::patchCheck(folder.dbPath());
        state.appPath = folder.path();
        state.dbPath = folder.dbPath();
        state.hostPath = hostDir.path() + "/";
        state.userNumber = 7;
        state.workSection = "ALL";
    }
    // Writes a file; a relative path lies in the host folder.
    void put(const QString& path, const QByteArray& bytes = {}) const {
        QFile file(QDir::isAbsolutePath(path) ? path : state.hostPath + path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
    }
    // The files of a folder; a relative path lies in the host folder.
    QStringList files(const QString& path) const {
        return QDir(QDir::isAbsolutePath(path) ? path : state.hostPath + path)
            .entryList(QDir::Files, QDir::Name);
    }
};

} // namespace tarvo::testing
