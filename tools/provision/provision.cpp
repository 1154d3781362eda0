/*
 * Builds a station folder step by step: the folder, the program, the database, the sound, then the
 * optional host settings and refresh. The first step that fails prints its reason to stderr and
 * ends the run with 1, leaving the earlier steps' results in place. A database or sound already
 * there is kept, while the program is replaced, so a second run updates a folder without losing
 * its settings.
 */
#include "provision/provision.h"

#include "device/wave.h"
#include "provision/console_prompt.h"
#include "station/database_steps.h"
#include "station/host_steps.h"
#include "store/schema.h"
#include "store/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tarvo::provision {

namespace {

int fail(const QString& text) {
    QTextStream(stderr) << "tarvo-provision: " << text << Qt::endl;
    return 1;
}

bool copyStation(const QString& folder, QString* error) {
    const QString source = QCoreApplication::applicationDirPath() + "/tarvo-station";
    const QString target = folder + "/tarvo-station";
    if (!QFile::exists(source)) {
        *error = "station program not found: " + source;
        return false;
    }
    // Copied under a temporary name and renamed, so a running station is
    // never overwritten in place.
    const QString temporary = target + ".new";
    // QFile::copy refuses an existing target, so a leftover from an interrupted run would make
    // every later copy fail.
    QFile::remove(temporary);
    if (!QFile::copy(source, temporary)) {
        *error = "cannot copy " + source + " to " + folder;
        return false;
    }
    QFile::setPermissions(temporary, QFile::permissions(source));
    // QFile::rename does not replace an existing file either, so the old program has to go first.
    QFile::remove(target);
    if (!QFile::rename(temporary, target)) {
        *error = "cannot place " + target;
        return false;
    }
    return true;
}

// The settings and the reference data of the station in `folder`.
int configure(const QString& folder, const QString& hostFolder, bool refresh, QTextStream& out) {
    StationState state;
    state.appPath = folder + u'/';
    state.dbPath = state.appPath + "tarvo.mdb";
    ConsolePrompt prompt;
    Dialogs dialogs(state, prompt);
    // The same upkeep as at the station's start: a delivered file may lack
    // the settings and areas tables.
    upgradeDatabase(state.dbPath, dialogs);
    if (!hostFolder.isEmpty()) {
        // A relative name is resolved before it is stored: run from /srv, "host" becomes
        // "/srv/host", which no longer depends on the directory the station starts in.
        const QString hostPath = store::withTrailingSeparator(QDir(hostFolder).absolutePath());
        // A missing folder only warns. The warning bypasses the prompt, so it does not change the
        // exit status.
        if (!QFileInfo(hostPath).isDir())
            QTextStream(stderr) << "tarvo-provision: warning: no folder " << hostPath << Qt::endl;
        if (const auto saved = store::saveSetting(state.dbPath, store::HostPathOption, hostPath);
            !saved)
            return fail("cannot store the host folder: " + saved.failure().text());
        out << "host folder: " << hostPath << Qt::endl;
    }
    if (refresh) {
        QString lineSortOrder;
        store::Session session(state.dbPath);
        // The host folder was saved to the database but not put into `state` here, so the settings
        // are read before the refresh uses them.
        retrieveSettings(state, session, lineSortOrder, dialogs);
        refreshFromHost(state, session, dialogs);
        out << "reference data loaded from " << state.hostPath << Qt::endl;
    }
    // Texts from the database upkeep count here too, not only those of the refresh.
    return prompt.shown == 0 ? 0 : setUpWithMessages;
}

bool writeSound(const QString& path) {
    QFile file(path);
    const QByteArray wave = device::alertToneWave();
    // Writes are buffered, so a full disk may show only at the flush; its result counts as well.
    return file.open(QIODevice::WriteOnly) && file.write(wave) == wave.size() && file.flush();
}

} // namespace

int setUpStation(const StationSetup& setup, QTextStream& out) {
    const QString folder = QDir(setup.folder).absolutePath();
    if (!QDir().mkpath(folder))
        return fail("cannot create " + folder);
    QString error;
    if (setup.copyProgram && !copyStation(folder, &error))
        return fail(error);
    const QString dbPath = folder + "/tarvo.mdb";
    if (!QFile::exists(dbPath)) {
        if (const auto created = store::createDeliveredDatabase(dbPath); !created)
            return fail("cannot create " + dbPath + ": " + created.failure().text());
    }
    const QString soundPath = folder + "/tarvo.WAV";
    if (!QFile::exists(soundPath) && !writeSound(soundPath))
        return fail("cannot write " + soundPath);
    out << "station folder ready: " << folder << Qt::endl;
    if (!setup.hostFolder.isEmpty() || setup.refresh)
        return configure(folder, setup.hostFolder, setup.refresh, out);
    return 0;
}

} // namespace tarvo::provision
