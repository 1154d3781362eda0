// tarvo-host-status HOSTDIR [--json | --html FILE [--every SECONDS]]
//                   [--older-than MINUTES] [--now TIME]:
// what waits in a host data folder, who holds which order part since when,
// what came back today, how today's picking goes and which files break the
// naming rules. Reads the folder only; --html writes the floor board page.

#include "host/host_files.h"
#include "host/queue.h"
#include "host_status/floor_board.h"
#include "host_status/status_report.h"
#include "host_status/todays_picking.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <malloc.h>
#include <optional>

namespace {

constexpr int hostUnreadable = 1;
constexpr int badUsage = 2;
constexpr int pageNotWritten = 3;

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

// The pace of --every; none without it.
QString readEvery(const QCommandLineParser& parser, std::optional<int>& every) {
    if (parser.isSet("html") && parser.isSet("json"))
        return QStringLiteral("--html and --json each write the report: choose one");
    if (!parser.isSet("every"))
        return {};
    if (!parser.isSet("html"))
        return QStringLiteral("--every needs --html");
    bool number = false;
    every = parser.value("every").toInt(&number);
    if (!number || *every < 1)
        return QStringLiteral("--every takes a whole number of seconds, 1 or more");
    return {};
}

// Writes the floor board to `file`, and with `every` again at that pace
// until SIGTERM or SIGINT, which end it between two pages.
int writeBoard(const QString& given, const QString& hostPath, const QString& file,
               tarvo::tools::StatusOptions options, bool fixedNow, std::optional<int> every) {
    using namespace tarvo;
    const tools::BoardOptions board{options.claimsOlderThanMin, every};
    options.claimsOlderThanMin.reset(); // the board lists every claim and marks the old
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    if (every)
        pthread_sigmask(SIG_BLOCK, &stop, nullptr); // taken by sigtimedwait below
    for (;;) {
        if (!fixedNow)
            options.now = QDateTime::currentDateTime();
        QByteArray page;
        if (const auto reachable = host::hostReachable(hostPath); !reachable) {
            QTextStream(stderr) << "tarvo-host-status: the host folder cannot be read: "
                                << reachable.failure().description << ": " << given << Qt::endl;
            if (!every)
                return hostUnreadable;
            page = tools::floorBoardUnreadable(options.now, given, reachable.failure().description,
                                               board);
        } else {
            page = tools::floorBoardHtml(tools::readHostReport(hostPath, options), given, board);
        }
        if (const auto written = host::writeFileAtomically(file, page); !written) {
            QTextStream(stderr) << "tarvo-host-status: the page cannot be written: "
                                << written.failure().description << ": " << file << Qt::endl;
            if (!every)
                return pageNotWritten;
        }
        if (!every)
            return 0;
        const timespec pace{*every, 0};
        int signal = -1;
        do
            signal = sigtimedwait(&stop, nullptr, &pace);
        while (signal < 0 && errno == EINTR);
        if (signal == SIGTERM || signal == SIGINT)
            return 0;
    }
}

} // namespace

int main(int argc, char* argv[]) {
    // Without TZ the C library looks at /etc/localtime again for every
    // local time it converts, thousands in a report of a busy folder; named
    // once, the same zone is read once.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    // A report of a busy folder builds and drops tens of megabytes of names
    // in a fraction of a second: kept in the heap and given back only at the
    // end, they are neither mapped nor unmapped one block at a time.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Shows the state of a host data folder: order parts waiting per pick area, claimed parts "
        "and who holds them since when, parts waiting for an earlier part's return, parts "
        "returned today, today's picking per picker, claims and returns under way, and files "
        "that break the naming rules. Reads the folder only; never changes it. Exit status: 0 a "
        "report, 1 the host folder cannot be read, 2 a wrong option, 3 the page of --html cannot "
        "be written.");
    parser.addHelpOption();
    parser.addPositionalArgument("HOSTDIR", "the host data folder (with OUT, PND and RTN)");
    parser.addOption({"json", "Writes JSON for scripts instead of tables."});
    parser.addOption({"older-than", "Lists only claims held longer than MINUTES.", "MINUTES"});
    parser.addOption({"now",
                      "Reports as at this local time, YYYY-MM-DDTHH:MM[:SS], instead of the "
                      "clock's: for reports that must not change from run to run.",
                      "TIME"});
    parser.addOption({"html",
                      "Writes the floor board, one HTML page for a browser, to FILE instead of "
                      "the report, replacing it in one step. It lists every claim and marks "
                      "those held longer than --older-than.",
                      "FILE"});
    parser.addOption({"every",
                      "With --html: writes the page again every SECONDS until stopped by SIGTERM "
                      "or SIGINT; the page reloads itself at the same pace.",
                      "SECONDS"});
    if (!parser.parse(app.arguments()))
        return usageError(parser.errorText());
    if (parser.isSet("help"))
        parser.showHelp(0);
    tarvo::tools::StatusOptions options;
    if (const QString error = readOptions(parser, options); !error.isEmpty())
        return usageError(error);
    std::optional<int> every;
    if (const QString error = readEvery(parser, every); !error.isEmpty())
        return usageError(error);

    const QString given = parser.positionalArguments().first();
    const QString hostPath = given.endsWith(u'/') ? given : given + u'/';
    if (parser.isSet("html"))
        return writeBoard(given, hostPath, parser.value("html"), options, parser.isSet("now"),
                          every);
    if (const auto reachable = tarvo::host::hostReachable(hostPath); !reachable) {
        QTextStream(stderr) << "tarvo-host-status: the host folder cannot be read: "
                            << reachable.failure().description << ": " << given << Qt::endl;
        return hostUnreadable;
    }
    const auto status = tarvo::tools::readHostReport(hostPath, options);
    QTextStream out(stdout);
    if (parser.isSet("json"))
        out << QString::fromUtf8(tarvo::tools::statusJson(status, given));
    else
        out << tarvo::tools::statusTable(status, given);
    return 0;
}
