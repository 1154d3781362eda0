/*
 * Carries out the entries of the "Utilities" panel: starting a signed update, deleting the order
 * working files and switching DESKTOP mode. An update goes from confirmLatestVersionUpdate to
 * util_latestVersionUpdate, which has verifiedCopy copy the host's program into a new folder and
 * check that copy before startDetached runs it. A Check carries back why there is no copy: a
 * refusal is shown as a message, a failure in the failure box. File names are appended straight to
 * appPath and hostPath, so both must end with a separator.
 */
#include "station/utilities.h"

#include "core/station_log.h"
#include "core/text.h"
#include "host/file_pattern.h"
#include "host/host_files.h"
#include "host/host_wait.h"
#include "station/update_signature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QVersionNumber>

#include <cerrno>

namespace tarvo {

namespace {

const QString updateTitle = QStringLiteral("Latest version update");
const QString deleteTitle = QStringLiteral("Delete Temp Files");
const QString desktopTitle = QStringLiteral("DESKTOP MODE");
const QString proceed = QStringLiteral("OK to proceed ?");
// util_DeleteLocalFiles deletes whatever host::listFiles returns for these patterns, so a pattern
// added here widens what is deleted.
const QString workingFilePatterns = QStringLiteral("*.pnd;*.ord;*.or1;*.idx;*.rtn");

QString updateText(const QString& line) {
    return QStringLiteral("Update to latest version.") + CRLF + CRLF + line;
}

// Why an update program may not run, or a failure while checking it.
struct Check {
    // Set when a rule turned the program down. The failure below counts only when this is empty
    // and there is no copy either.
    QString refusal;
    Failure failure;
};

// The bytes of a file that is there and can be read; none for any other,
// why not being the caller's to say.
std::optional<QByteArray> readPresentFile(const QString& path) {
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const auto bytes = host::readFile(path);
    return bytes ? std::optional(*bytes) : std::nullopt;
}

// Sets the refusal only when it returns none. An absent and an unreadable file give the same
// missing text, since readPresentFile does not tell them apart.
std::optional<QByteArray> readKeyFile(const QString& path, qsizetype size, QString* refusal,
                                      const QString& missing, const QString& invalid) {
    const auto text = readPresentFile(path);
    if (!text) {
        *refusal = missing + path;
        return std::nullopt;
    }
    auto raw = update::decodeKeyText(*text, size);
    if (!raw)
        *refusal = invalid + path;
    return raw;
}

// The signature file beside the update program, read and parsed.
std::optional<update::SignatureFile> readSignatureFile(const QString& program, QString* refusal) {
    const QString path = program + update::signatureSuffix;
    const auto text = readPresentFile(path);
    if (!text) {
        *refusal = QStringLiteral("The update file is not signed. Signature not found: ") + path;
        return std::nullopt;
    }
    auto file = update::decodeSignatureFile(*text);
    if (!file)
        *refusal = QStringLiteral("The update file's signature is not valid: ") + path;
    else if (file->version.isEmpty())
        *refusal = QStringLiteral("The update file's signature names no version: ") + path;
    // A file of the older kind still decodes, but it has no version to compare with the running
    // one, so it is refused too.
    return file && !file->version.isEmpty() ? file : std::nullopt;
}

// Only a signed version newer than the running one starts: an older signed
// build put back on the share must not replace the station.
bool newerThanRunning(const QString& signedVersion, const QString& running, QString* refusal) {
    const QVersionNumber offered = QVersionNumber::fromString(signedVersion);
    const QVersionNumber current = QVersionNumber::fromString(running);
    // The parts are compared as numbers, so 3.10.0 is newer than 3.9.5, which a text comparison
    // would get wrong. Text that does not start with a number parses to null and is refused; so is
    // the running version itself.
    if (!offered.isNull() && QVersionNumber::compare(offered, current) > 0)
        return true;
    *refusal = QStringLiteral("The update file is version %1; this station runs version %2. "
                              "Only a newer version is started.")
                   .arg(signedVersion, running);
    return false;
}

// Copies the program into a new private folder of the station and checks the
// copy's signature and version; the path of the copy when it may run. A copy
// that fails the check is removed with its folder.
QString verifiedCopy(const QString& program, const StationState& state, Check& check) {
    const QString& appPath = state.appPath;
    // The key and the signature file are read first, so that a missing or malformed one ends the
    // check before a folder is made.
    const auto key =
        readKeyFile(appPath + update::publicKeyName, update::publicKeySize(), &check.refusal,
                    QStringLiteral("No trusted update key is installed: "),
                    QStringLiteral("The trusted update key is not valid: "));
    if (!key)
        return {};
    const auto signature = readSignatureFile(program, &check.refusal);
    if (!signature)
        return {};

    // The size is checked before anything is copied: a file on the share can
    // be of any size, and no update of the station is near the bound.
    const qint64 size = QFileInfo(program).size();
    if (size > update::largestProgram) {
        // The size is rounded up: one byte over 512 MB is reported as 513 MB, not as the 512 MB
        // that is still allowed.
        check.refusal = QStringLiteral("The update file is %1 MB; an update larger than %2 MB is "
                                       "not started.")
                            .arg((size + (1 << 20) - 1) >> 20)
                            .arg(update::largestProgram >> 20);
        return {};
    }
    // Qt replaces the XXXXXX to get a new name. Until setAutoRemove(false), each return below
    // removes the folder and the copy in it.
    QTemporaryDir folder(appPath + QStringLiteral(".update-XXXXXX"));
    if (!folder.isValid()) {
        check.failure = {EACCES, folder.errorString() + QStringLiteral(": ") + appPath};
        return {};
    }
    const QString copy = folder.filePath(update::programName);
    if (const auto copied = host::copyFileAtomically(program, copy); !copied) {
        check.failure = copied.failure();
        return {};
    }
    // The copy is what runs, so the copy is what is checked.
    const Result<bool> matches =
        update::verifyFile(signature->version, copy, signature->signature, *key);
    if (!matches) {
        check.failure = matches.failure();
        return {};
    }
    if (!*matches) {
        check.refusal = QStringLiteral("The update file's signature does not match the trusted "
                                       "key.");
        return {};
    }
    // The running version, from the "Version major.minor.revision" text.
    const QString running = state.versionText.section(u' ', 1);
    // Compared after the signature check, because only a matching signature ties the version text
    // to these bytes.
    if (!newerThanRunning(signature->version, running, &check.refusal))
        return {};
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    folder.setAutoRemove(false); // the program runs on after the station has ended
    return copy;
}

Result<void> startDetached(const QString& program, const QString& workingFolder) {
    QProcess process;
    process.setProgram(program);
    process.setWorkingDirectory(workingFolder);
    // Cleared so that a value left by an earlier call is not reported as the cause; if it is still
    // zero after a failed start, ENOEXEC stands in.
    errno = 0;
    if (process.startDetached())
        return {};
    return Failure{errno ? errno : ENOEXEC, process.errorString() + QStringLiteral(": ") + program};
}

// A path that is already gone counts as success, so DESKTOP mode can be switched off even when its
// marker has vanished.
Result<void> deleteIfPresent(const QString& path) {
    if (!QFileInfo::exists(path))
        return {};
    return host::deleteFile(path);
}

} // namespace

// The order must match UtilityEntry, whose values are the indexes of these lines.
QStringList loadList(bool desktopMode) {
    return {QStringLiteral("Latest Version Update"), QStringLiteral("Delete All Temp Files"),
            desktopMode ? QStringLiteral("Disable DESKTOP Mode")
                        : QStringLiteral("Enable DESKTOP Mode")};
}

UtilityOutcome confirmLatestVersionUpdate(Station& station, Clipboard& clipboard) {
    if (station.dialogs.ask(updateText(proceed), QStringLiteral("Update to latest version")) ==
        Answer::Cancel)
        return UtilityOutcome::Stay;
    return util_latestVersionUpdate(station, clipboard);
}

UtilityOutcome confirmDeleteTempFiles(Station& station) {
    if (station.dialogs.ask(deleteTitle + CRLF + CRLF + proceed, deleteTitle) == Answer::Cancel)
        return UtilityOutcome::Stay;
    // This shows its own result boxes and returns nothing, so the panel is done even when a
    // deletion stopped.
    util_DeleteLocalFiles(station);
    return UtilityOutcome::PanelDone;
}

UtilityOutcome util_latestVersionUpdate(Station& station, Clipboard& clipboard) {
    StationState& state = station.state;
    log::StepLog logged(log::station(), QStringLiteral("update"), {});
    const QString program = state.hostPath + update::programName;
    // An empty host path would leave a relative name, looked up in the working folder, so it is
    // ruled out before the host is asked.
    if (state.hostPath.isEmpty() || !host::onHost([&] { return QFileInfo(program).isFile(); })) {
        logged.outcome(program + QStringLiteral(" not found"));
        station.dialogs.showMessage(updateText(QStringLiteral("Update file not found.")),
                                    updateTitle, {}, MessageTone::Refusal);
        return UtilityOutcome::PanelDone;
    }
    Check check;
    const QString copy = host::onHost([&] { return verifiedCopy(program, state, check); });
    // A refusal ends here. An empty copy without a refusal hands its failure to started below, and
    // a path is started.
    if (copy.isEmpty() && !check.refusal.isEmpty()) {
        logged.outcome(QStringLiteral("refused: ") + check.refusal);
        station.dialogs.showMessage(
            updateText(check.refusal + CRLF + CRLF + QStringLiteral("The update was not started.")),
            updateTitle, {}, MessageTone::Refusal);
        return UtilityOutcome::PanelDone;
    }
    // Started in the program folder, so the update finds it even where the
    // clipboard empties when the station ends.
    const Result<void> started =
        copy.isEmpty() ? Result<void>(check.failure) : startDetached(copy, state.appPath);
    if (!started) {
        logged.outcome(QStringLiteral("failed: ") + started.failure().text());
        // The folder no longer removes itself once verifiedCopy has succeeded, so a copy that did
        // not start is removed here.
        if (!copy.isEmpty())
            QDir(QFileInfo(copy).path()).removeRecursively();
        station.dialogs.failureBox(started.failure(), updateTitle);
        return UtilityOutcome::Stay;
    }
    logged.outcome(QStringLiteral("started ") + copy);
    // Set only once the program has started, so a refused or failed update leaves the clipboard as
    // it was.
    clipboard.setText(state.appPath);
    return UtilityOutcome::EndStation;
}

void util_DeleteLocalFiles(Station& station, const FileDeleter& deleteFile) {
    log::StepLog logged(log::station(), QStringLiteral("purge"), {});
    const QString& folder = station.state.appPath;
    const QString failureTitle = QStringLiteral("Delete Temp File(s) ");
    const auto files = host::listFiles(folder, workingFilePatterns);
    if (!files) {
        station.dialogs.failureBox(files.failure(), failureTitle + folder);
        return;
    }
    for (const QString& name : *files) {
        const QString path = folder + name;
        const auto deleted = deleteFile ? deleteFile(path) : host::deleteFile(path);
        if (!deleted) {
            // The files deleted before this one stay deleted, and the ones after it in the list
            // are not tried.
            const Failure& failure = deleted.failure();
            logged.outcome(QStringLiteral("stopped at %1: %2").arg(path, failure.text()));
            station.dialogs.failureBox(failure, failureTitle + path);
            return;
        }
    }
    // Reached only when each listed file was deleted, so the list's size is the count; without a
    // match it is 0.
    logged.outcome(QStringLiteral("%1 files deleted").arg(files->size()));
    station.dialogs.showMessage(QStringLiteral("Delete temporary files.") + CRLF + CRLF +
                                    QStringLiteral("Process complete."),
                                deleteTitle);
}

bool switchDesktopMode(Station& station, device::ModuleResize& module, QSizeF display) {
    // The mode before the switch decides the wording, whether the marker is removed or written,
    // and the new mode, !on.
    const bool on = module.desktopMode;
    const QString question = (on ? QStringLiteral("Disable") : QStringLiteral("Enable")) +
                             QStringLiteral(" 'DESKTOP' Screen Resize") + CRLF + CRLF + proceed;
    if (station.dialogs.ask(question, desktopTitle) == Answer::Cancel)
        return false;
    const QString marker = station.state.appPath + device::desktopMarkerName;
    // The marker is changed before the module, so that a failed write or delete leaves the mode in
    // use unchanged.
    const auto written = on ? deleteIfPresent(marker) : host::writeFileAtomically(marker, {});
    if (!written) {
        station.dialogs.failureBox(written.failure(), desktopTitle);
        return false;
    }
    module.setDesktopMode(!on, display);
    return true;
}

} // namespace tarvo
