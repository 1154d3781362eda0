// tarvo-provision DIR [--host HOSTDIR] [--refresh]: makes DIR a station
// folder. Creates the folder when needed, copies the station program beside
// which this tool was built into it, creates the delivered database unless
// one is there, and gives it the alert sound "tarvo.WAV" unless it has one.
// --host stores the host data folder in the station's settings; --refresh
// then loads the host's reference files (categories, settings, users, areas)
// as the options screen's refresh does, so that a new station is ready
// without its screens. Messages of the refresh go to stderr, and any message
// makes the exit status 1.

#include "provision/provision.h"

#include <QCommandLineParser>
#include <QCoreApplication>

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
    if (parser.positionalArguments().size() != 1) {
        QTextStream(stderr) << "tarvo-provision: usage: tarvo-provision DIR [--host HOSTDIR] "
                               "[--refresh]"
                            << Qt::endl;
        return 1;
    }
    tarvo::provision::StationSetup setup;
    setup.folder = parser.positionalArguments().first();
    setup.hostFolder = parser.value(host);
    setup.refresh = parser.isSet(refresh);
    QTextStream out(stdout);
    return tarvo::provision::setUpStation(setup, out);
}
