#pragma once

#include "station/station.h"
#include "store/schema.h"
#include "support/recording_view.h"
#include "support/scripted_prompt.h"
#include "support/station_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tarvo::testing {

// A station without widgets in a temporary program folder, beside a host data
// folder with its OUT, PND and RTN folders, user 7 signed on.
struct HostedStation {
    StationFolder station;
    QTemporaryDir hostDir;
    StationState state;
    ScriptedPrompt prompt;
    RecordingView view;
    device::SilentCue sound;
    Station s{state, prompt, view, sound};

    HostedStation() {
        for (const char* sub : {"OUT", "PND", "RTN"})
            QDir(hostDir.path()).mkpath(sub);
        store::patchCheck(station.dbPath());
        state.appPath = station.path();
        state.dbPath = station.dbPath();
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
    QStringList files(const QString& folder) const {
        return QDir(QDir::isAbsolutePath(folder) ? folder : state.hostPath + folder)
            .entryList(QDir::Files, QDir::Name);
    }
};

} // namespace tarvo::testing
