// tarvo-provision DIR: makes DIR a station folder. Creates the folder when
// needed, copies the station program beside which this tool was built into
// it, creates the delivered database unless one is there, and gives it the
// alert sound "tarvo.WAV" unless it has one.

#include "schema.h"
#include "wave.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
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
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        return fail("usage: tarvo-provision DIR");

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
    return 0;
}
