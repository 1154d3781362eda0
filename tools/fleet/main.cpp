// tarvo-fleet: headless stations, each its own process with its own program
// folder, picking every order of one host folder through the operations the
// screens call, with a scripted picker answering the prompts.
//
//   tarvo-fleet [--host DIR | --orders M] [--stations N] [--picker exact|realistic]
//               [--seed S] [--kill P] [--release P] [--sections LIST] [--work DIR]
//               [--kill-anywhere P] [--second-start P] [--collect P]
//               [--faults R [--fault-kinds list,renamed]] [--emulate-share] [--fault-library F]
//   tarvo-fleet --host DIR --stations 1 --station STATION [...]
//
// Without --host a host folder with M generated orders is written into the
// work folder. --station runs the one station in an existing station folder
// (its own program and database; the host folder setting and the reference
// data are loaded from --host) instead of a new one. An order the station
// refuses (its import or its preview says why) stays in the queue as the
// host wrote it, and so do the later parts of its order; the run passes when
// every other order completes and those stay. --kill-anywhere P kills a
// share of the starts and of the returns to the queue at a random moment
// (recovery, "Return Order", the first claim); --second-start P starts a
// second process on a station's folder in a share of its lives, which the
// station must refuse; --collect P lets the host take a share of the
// return files out of RTN at random moments; --faults R makes listings
// and renames on the host folder fail with the chance R through the
// preloaded fault library (--emulate-share: the folder answers as an SMB
// share). --kill P: the share of order files during which the
// station is killed with SIGKILL at a random moment and started again (it resumes the pending
// order); --release P: the share returned to the queue before they are finished. Each completed
// order file prints one line; the end prints the checks and a summary line. Exit status 0 only when
// every check holds, 1 when one fails, 2 when the run could not be set up.
//
// Headless station: one station process, as the fleet starts each of its
// stations, and as tests and scripts drive a station from outside.
//
//   tarvo-fleet --run-station K --program DIR --journal FILE --user ID
//               [--picker exact|realistic] [--seed S] [--release P] [--verbose]
//               [--pending resume|return|clear] [--section S]
//               [--hold | --finalize-only | --recover-only]
//
// The station folder DIR must be set up (tarvo-provision); the password of
// ID is read from the first line of stdin. The journal (FILE, appended) is
// what the station acknowledged, for the next run and the fleet's checks.
// The station starts as the program does; a start with an order in the
// store asks the pending-order question, answered by --pending ("Resume
// Order", "Return Order" or "Clear Order", the confirmation that follows
// answered to carry it out; without it: resume, or return when the journal
// says a return was under way). Nobody signed on: it signs on as ID through
// the options screen. --section S: a station whose work section (setting
// 14) is another sets S through the settings screen and starts again, as
// the screens ask. Then, by mode:
//   (default)        picks every order it can claim until the queue is empty
//   --hold           claims one order ("Get Order", ACCEPT) and ends with it
//                    in the store; an order already held is kept
//   --finalize-only  confirms every line of the order it holds, finalizes it
//                    and ends; nothing held: ends at once
//   --recover-only   ends after the start and, without an order in the
//                    store, one "Get Order" listing (which first finishes or
//                    undoes a claim of this station's that a stop cut off)
// Exit status 0 when the run got as far as its mode asks and every check of
// its own held; 3 when another station process holds the folder (an
// "in-use" line; the station refused to start); 1 otherwise (a "problem"
// line says why). Events on stdout,
// one a line, flushed at once; words are separated by one space:
//   pending ANSWER PART   the pending-order question, answered as --pending asked
//                         (PART "-": unknown)
//   releasing PART        the order is being returned to the queue (or cleared)
//   released PART         it left the store
//   resume PART           the held order is resumed
//   section S             the work section was set; the station starts again
//   listed N              --recover-only: the listing showed N order files
//   accepting PART        ACCEPT on the previewed order file
//   claim PART            the claim succeeded and the order is in the store
//   hold PART             --hold: the run ends holding PART
//   refused PART          the station would not take PART; it stays in the queue
//   scan PART             one scan of a line
//   finalize PART         Finalize pressed
//   done PART SCANS MS    the order left the store, finalized
//   alert TITLE: TEXT     a warning or a failure the station showed the picker
//   problem TEXT          one of the run's own checks failed
//   idle                  nothing (more) to claim or to finalize

#include "fleet/coordinator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <iostream>

using namespace tarvo::fleet;

namespace {

bool share(const QString& text, double* value) {
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok && *value >= 0 && *value <= 1;
}

// One headless station: the mode in which the fleet starts each of its
// stations.
int stationMain(const QCommandLineParser& parser) {
    StationRun run;
    run.index = parser.value("run-station").toInt();
    run.programFolder = parser.value("program");
    run.journalPath = parser.value("journal");
    run.userId = parser.value("user");
    run.picker = parser.value("picker") == u"exact" ? PickerKind::Exact : PickerKind::Realistic;
    run.seed = parser.value("seed").toUInt();
    run.releaseShare = parser.value("release").toDouble();
    run.verbose = parser.isSet("verbose");
    run.section = parser.value("section");
    const QStringList answers{"resume", "return", "clear"};
    if (parser.isSet("pending")) {
        const qsizetype answer = answers.indexOf(parser.value("pending"));
        if (answer < 0) {
            QTextStream(stderr) << "tarvo-fleet: --pending is resume, return or clear" << Qt::endl;
            return 2;
        }
        run.pending = PendingAnswer(answer);
    }
    const bool hold = parser.isSet("hold");
    const bool finalizeOnly = parser.isSet("finalize-only");
    const bool recoverOnly = parser.isSet("recover-only");
    if (int(hold) + int(finalizeOnly) + int(recoverOnly) > 1) {
        QTextStream(stderr) << "tarvo-fleet: --hold, --finalize-only and --recover-only exclude "
                               "each other"
                            << Qt::endl;
        return 2;
    }
    run.mode = hold           ? RunMode::Hold
               : finalizeOnly ? RunMode::FinalizeOnly
               : recoverOnly  ? RunMode::RecoverOnly
                              : RunMode::Pick;
    std::string password;
    std::getline(std::cin, password);
    run.password = QString::fromStdString(password);
    return runStation(run);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Runs headless stations against one host folder.");
    parser.addHelpOption();
    parser.addOptions({
        {"host", "an existing host folder", "DIR"},
        {"orders", "orders to generate when no host folder is given", "M", "40"},
        {"stations", "number of stations", "N", "1"},
        {"picker", "exact or realistic", "KIND", "realistic"},
        {"seed", "random seed", "S", "1"},
        {"kill", "share of order files during which the station is killed", "P", "0"},
        {"release", "share of order files returned to the queue unfinished", "P", "0"},
        {"sections", "the stations' sections in turn, e.g. 1,12,ALL", "LIST"},
        {"kill-anywhere", "share of starts and returns during which the station is killed", "P",
         "0"},
        {"second-start", "share of station lives that meet a second start on their folder", "P",
         "0"},
        {"collect", "share of last parts' return files the host collects from RTN", "P", "0"},
        {"faults", "chance of each listing call or rename on the host folder to fail", "R", "0"},
        {"fault-kinds", "list (opendir, readdir), renamed (done, then an error)", "KINDS",
         "list,renamed"},
        {"fault-library", "the fault library (default: ../tests/bin beside the fleet)", "FILE"},
        {"emulate-share", "the host folder answers as an SMB share (through the fault library)"},
        {"station", "an existing station folder for the one station (with --stations 1)", "DIR"},
        {"work", "folder for the host and station folders", "DIR"},
        {"timeout", "seconds before the run is given up", "T", "900"},
        {"verbose", "every event and screen on stderr"},
    });
    const QCommandLineOption runStation("run-station", "one headless station, the K-th of a fleet",
                                        "K");
    parser.addOptions({
        runStation,
        {"program", "--run-station: its station folder", "DIR"},
        {"journal", "--run-station: its journal, appended", "FILE"},
        {"user", "--run-station: the user ID it signs on as (password on stdin)", "ID"},
        {"pending", "--run-station: the answer to the pending-order question",
         "resume|return|clear"},
        {"section", "--run-station: the work section to pick in", "S"},
        {"hold", "--run-station: claim one order and end holding it"},
        {"finalize-only", "--run-station: finalize the order held and end"},
        {"recover-only", "--run-station: start, list the queue once and end"},
    });
    parser.process(app);
    if (parser.isSet(runStation))
        return stationMain(parser);

    FleetOptions options;
    options.hostFolder = parser.value("host");
    options.orders = parser.value("orders").toInt();
    options.stations = parser.value("stations").toInt();
    options.seed = parser.value("seed").toUInt();
    options.stationFolder = parser.value("station");
    if (parser.isSet("sections"))
        options.sections = parser.value("sections").split(u',');
    options.workFolder = parser.value("work");
    options.timeoutSeconds = parser.value("timeout").toInt();
    options.verbose = parser.isSet("verbose");
    const QString picker = parser.value("picker");
    options.picker = picker == u"exact" ? PickerKind::Exact : PickerKind::Realistic;
    QTextStream err(stderr);
    if (picker != u"exact" && picker != u"realistic") {
        err << "tarvo-fleet: --picker is exact or realistic" << Qt::endl;
        return 2;
    }
    if (!share(parser.value("kill"), &options.killShare) ||
        !share(parser.value("release"), &options.releaseShare) ||
        !share(parser.value("kill-anywhere"), &options.killAnywhereShare) ||
        !share(parser.value("second-start"), &options.secondStartShare) ||
        !share(parser.value("collect"), &options.collectShare) ||
        !share(parser.value("faults"), &options.faultRate)) {
        err << "tarvo-fleet: --kill, --release, --kill-anywhere, --second-start, --collect and "
               "--faults take a share from 0 to 1"
            << Qt::endl;
        return 2;
    }
    options.faultKinds = parser.value("fault-kinds");
    options.faultLibrary = parser.value("fault-library");
    options.emulateShare = parser.isSet("emulate-share");
    if (options.stations < 1 || options.orders < 1 || options.timeoutSeconds < 1) {
        err << "tarvo-fleet: --stations, --orders and --timeout must be positive" << Qt::endl;
        return 2;
    }
    if (!options.stationFolder.isEmpty() &&
        (options.stations != 1 || options.hostFolder.isEmpty())) {
        err << "tarvo-fleet: --station runs one station on a given queue: add --stations 1 and "
               "--host"
            << Qt::endl;
        return 2;
    }
    return runFleet(options);
}
