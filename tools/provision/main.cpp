// tarvo-provision DIR [--host HOSTDIR] [--refresh]: makes DIR a station
// folder. Creates the folder when needed, copies the station program beside
// which this tool was built into it, creates the delivered database unless
// one is there, and gives it the alert sound "tarvo.WAV" unless it has one.
// --host stores the host data folder in the station's settings; --refresh
// then loads the host's reference files (categories, settings, users, areas)
// as the options screen's refresh does, so that a new station is ready
// without its screens. Messages of the refresh go to stderr, and any message
// makes the exit status 1.

#include "console_prompt.h"
#include "reference_files.h"
#include "schema.h"
#include "settings.h"
#include "wave.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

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
    QFile::remove(temporary);
    if (!QFile::copy(source, temporary)) {
        *error = "cannot copy " + source + " to " + folder;
        return false;
    }
    QFile::setPermissions(temporary, QFile::permissions(source));
    QFile::remove(target);
    if (!QFile::rename(temporary, target)) {
        *error = "cannot place " + target;
        return false;
    }
    return true;
}

// The settings and the reference data of the station in `folder`.
int configure(const QString& folder, const QString& hostFolder, bool refresh) {
    tarvo::StationState state;
    state.appPath = folder + u'/';
    state.dbPath = state.appPath + "tarvo.mdb";
    tarvo::provision::ConsolePrompt prompt;
    tarvo::Dialogs dialogs(state, prompt);
    // The same upkeep as at the station's start: a delivered file may lack
    // the settings and areas tables.
    tarvo::store::areaTableCheck(state.dbPath, dialogs);
    tarvo::store::optionTableCheck(state.dbPath, dialogs);
    tarvo::store::patchCheck(state.dbPath);
    if (!hostFolder.isEmpty()) {
        const QString hostPath =
            tarvo::store::withTrailingSeparator(QDir(hostFolder).absolutePath());
        if (!QFileInfo(hostPath).isDir())
            QTextStream(stderr) << "tarvo-provision: warning: no folder " << hostPath << Qt::endl;
        tarvo::Failure failure;
        if (!tarvo::store::saveSetting(state.dbPath, tarvo::store::HostPathOption, hostPath,
                                       &failure))
            return fail("cannot store the host folder: " + failure.text());
        QTextStream(stdout) << "host folder: " << hostPath << Qt::endl;
    }
    if (refresh) {
        QString lineSortOrder;
        tarvo::store::retrieveSettings(state, lineSortOrder, dialogs);
        tarvo::host::refreshFromHost(state, dialogs);
        QTextStream(stdout) << "reference data loaded from " << state.hostPath << Qt::endl;
    }
    return prompt.shown == 0 ? 0 : 1;
}

bool writeSound(const QString& path) {
    QFile file(path);
    const QByteArray wave = tarvo::device::alertToneWave();
    return file.open(QIODevice::WriteOnly) && file.write(wave) == wave.size() && file.flush();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Sets up a station folder.");
    parser.addHelpOption();
    parser.addPositionalArgument("DIR", "the station folder");
    const QCommandLineOption host("host", "store HOSTDIR as the host data folder", "HOSTDIR");
    const QCommandLineOption refresh("refresh", "load the reference files of the host folder");
    parser.addOption(host);
    parser.addOption(refresh);
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        return fail("usage: tarvo-provision DIR [--host HOSTDIR] [--refresh]");

    const QString folder = QDir(parser.positionalArguments().first()).absolutePath();
    if (!QDir().mkpath(folder))
        return fail("cannot create " + folder);
    QString error;
    if (!copyStation(folder, &error))
        return fail(error);
    const QString dbPath = folder + "/tarvo.mdb";
    if (!QFile::exists(dbPath)) {
        tarvo::Failure failure;
        if (!tarvo::store::createDeliveredDatabase(dbPath, &failure))
            return fail("cannot create " + dbPath + ": " + failure.text());
    }
    const QString soundPath = folder + "/tarvo.WAV";
    if (!QFile::exists(soundPath) && !writeSound(soundPath))
        return fail("cannot write " + soundPath);
    QTextStream(stdout) << "station folder ready: " << folder << Qt::endl;
    if (parser.isSet(host) || parser.isSet(refresh))
        return configure(folder, parser.value(host), parser.isSet(refresh));
    return 0;
}
