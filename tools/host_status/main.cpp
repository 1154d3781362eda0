// tarvo-host-status HOSTDIR [--json] [--older-than MINUTES] [--now TIME]:
// what waits in a host data folder, who holds which order part since when,
// what came back today and which files break the naming rules. Reads the
// folder only.

#include "host/queue.h"
#include "host_status/status_report.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int hostUnreadable = 1;
constexpr int badUsage = 2;

int usageError(const QString& text) {
    QTextStream(stderr) << "tarvo-host-status: " << text << "\nTry 'tarvo-host-status --help'."
                        << Qt::endl;
    return badUsage;
}

// Reads the options into `options`; an error text when they are not usable.
QString readOptions(const QCommandLineParser& parser, tarvo::tools::StatusOptions& options) {
    if (parser.positionalArguments().size() != 1)
        return QStringLiteral("name one host folder");
    if (parser.isSet("older-than")) {
        bool number = false;
        const int minutes = parser.value("older-than").toInt(&number);
        if (!number || minutes < 0)
            return QStringLiteral("--older-than takes a whole number of minutes");
        options.claimsOlderThanMin = minutes;
    }
    options.now = QDateTime::currentDateTime();
    if (parser.isSet("now")) {
        options.now = QDateTime::fromString(parser.value("now"), Qt::ISODate);
        if (!options.now.isValid())
            return QStringLiteral("--now takes a local time as YYYY-MM-DDTHH:MM[:SS]");
    }
    return {};
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Shows the state of a host data folder: order parts waiting per pick area, claimed parts "
        "and who holds them since when, parts waiting for an earlier part's return, parts "
        "returned today, claims and returns under way, and files that break the naming rules. "
        "Reads the folder only; never changes it. Exit status: 0 a report, 1 the host folder "
        "cannot be read, 2 a wrong option.");
    parser.addHelpOption();
    parser.addPositionalArgument("HOSTDIR", "the host data folder (with OUT, PND and RTN)");
    parser.addOption({"json", "Writes JSON for scripts instead of tables."});
    parser.addOption({"older-than", "Lists only claims held longer than MINUTES.", "MINUTES"});
    parser.addOption({"now",
                      "Reports as at this local time, YYYY-MM-DDTHH:MM[:SS], instead of the "
                      "clock's: for reports that must not change from run to run.",
                      "TIME"});
    if (!parser.parse(app.arguments()))
        return usageError(parser.errorText());
    if (parser.isSet("help"))
        parser.showHelp(0);
    tarvo::tools::StatusOptions options;
    if (const QString error = readOptions(parser, options); !error.isEmpty())
        return usageError(error);

    const QString given = parser.positionalArguments().first();
    const QString hostPath = given.endsWith(u'/') ? given : given + u'/';
    if (const auto reachable = tarvo::host::hostReachable(hostPath); !reachable) {
        QTextStream(stderr) << "tarvo-host-status: the host folder cannot be read: "
                            << reachable.failure().description << ": " << given << Qt::endl;
        return hostUnreadable;
    }
    const auto status = tarvo::tools::readHostStatus(hostPath, options);
    QTextStream out(stdout);
    if (parser.isSet("json"))
        out << QString::fromUtf8(tarvo::tools::statusJson(status, given));
    else
        out << tarvo::tools::statusTable(status, given);
    return 0;
}
