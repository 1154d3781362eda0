/*
 * Runs the station's steps that involve the host folder or the local working files, and turns the
 * failures they return into messages for the picker. refreshFromHost walks the referenceSteps
 * table and gives each entry to loadReferenceFile, which loads, logs and reports that file by
 * itself, so a failed file does not keep the next from being tried. checkHostStatus both informs
 * the picker and returns whether the caller may go on.
 */
#include "station/host_steps.h"

#include "core/station_log.h"
#include "host/queue.h"
#include "host/release.h"

namespace tarvo {

namespace {

// Shared by clearOrder and deleteLocalFiles, so a file that could not be deleted is reported under
// this title in either case.
const QString clearTitle = QStringLiteral("Clear Order");

void showClearFailures(const QList<Failure>& failures, Dialogs& dialogs) {
    for (const Failure& failure : failures)
        dialogs.showBox(failure.text(), clearTitle, MessageIcon::Critical);
}

// The files of a refresh in their order, each with the title of its messages.
struct ReferenceStep {
    host::ReferenceFile file;
    // A plain character pointer lets the table be constexpr. It is converted with fromLatin1, so
    // titles must stay within Latin-1.
    const char* title;
};
constexpr ReferenceStep referenceSteps[] = {
    {host::ReferenceFile::Categories, "Retrieve Category Info"},
    {host::ReferenceFile::Users, "Retrieve User Info"},
    {host::ReferenceFile::Areas, "Retrieve Area Info"},
};

void loadReferenceFile(const ReferenceStep& step, const StationState& state,
                       store::Session& session, Dialogs& dialogs, const host::Progress& progress) {
    // Each path below gives this log entry exactly one outcome, before any failure box is opened.
    log::StepLog logged(log::host(), QStringLiteral("refresh"), {});
    const QString name = host::referenceFileName(step.file);
    const QString title = QString::fromLatin1(step.title);
    const host::ReferenceLoad load =
        host::loadReferenceFile(step.file, state.hostPath, session, progress);
    // A missing file is no failure: it is logged and the picker sees nothing.
    if (!load.found)
        return logged.outcome(name + QStringLiteral(" not on the host"));
    // The failure is dereferenced without a test, so the loader must set it whenever a file was
    // found but not read.
    if (!load.read) {
        logged.outcome(name + QStringLiteral(" not loaded"));
        dialogs.failureBox(*load.failure, title);
        return;
    }
    // These users are reported even when the load stopped later, and ahead of the failure that
    // stopped it.
    for (const QString& user : load.zeroNumberUsers)
        dialogs.showBox(QStringLiteral("Invalid User Number (Zero Entry) - User ") + user +
                            QStringLiteral(" is not available."),
                        title);
    // A load failure and a commit failure can occur together. The log then names only the load
    // failure, while the picker gets a box for each.
    if (!load.failure && !load.commitFailure)
        logged.outcome(name + QStringLiteral(": %1 lines loaded").arg(load.lines));
    else
        logged.outcome(name + QStringLiteral(" stopped: ") +
                       (load.failure ? *load.failure : *load.commitFailure).text());
    if (load.failure)
        dialogs.failureBox(*load.failure, title);
    if (load.commitFailure)
        dialogs.failureBox(*load.commitFailure, title);
}

} // namespace

bool checkHostStatus(const QString& hostPath, Dialogs& dialogs) {
    const auto reachable = host::checkHost(hostPath);
    // The reason is shown here, so callers need only stop on false and not report it again.
    if (!reachable)
        showHostUnavailable(hostPath, reachable.failure(), dialogs);
    return reachable.ok();
}

void showHostUnavailable(const QString& hostPath, const Failure& failure, Dialogs& dialogs) {
    dialogs.showMessage(failure.text() + CRLF + CRLF + QStringLiteral("HOST is unavailable at: ") +
                            CRLF + CRLF + hostPath,
                        QStringLiteral("Check Host Status"), {}, MessageTone::Refusal);
}

void refreshFromHost(const StationState& state, store::Session& session, Dialogs& dialogs,
                     const host::Progress& progress) {
    // Only the users' file, the long one, reports its progress.
    for (const ReferenceStep& step : referenceSteps)
        loadReferenceFile(step, state, session, dialogs,
                          step.file == host::ReferenceFile::Users ? progress : host::Progress());
}

void clearOrder(const StationState& state, store::Session& session, Dialogs& dialogs) {
    showClearFailures(host::clearOrder(session, state.hostPath, state.appPath), dialogs);
}

void deleteLocalFiles(const QString& appPath, Dialogs& dialogs) {
    showClearFailures(host::deleteLocalFiles(appPath), dialogs);
}

} // namespace tarvo
