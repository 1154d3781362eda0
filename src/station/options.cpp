/*
 * Makes the decisions of the options screen without its widgets: a menu index or a panel's input
 * comes in, the work is done through the station, and a small outcome says whether to close, which
 * panel to open and which entry to select. A panel's open method fills its form, and its button
 * method then acts on it. openSignOn() has to run before signOn(), because the chosen index refers
 * to the list it stored in users_. After a settings save that succeeded or a refresh,
 * settingsChanged_ is set and the menu lets nothing through but Exit.
 */
#include "station/options.h"

#include "core/station_log.h"

#include "core/text.h"
#include "host/claim.h"
#include "station/host_steps.h"

#include "station/database_steps.h"
#include "store/settings.h"
#include "store/users.h"

#include <QFileInfo>

namespace tarvo::options {

namespace {
const QString signOnTitle = QStringLiteral("USER SIGN-ON");
const QString selectUser = QStringLiteral("Select User ID");
} // namespace

// The position of a text is its MenuEntry value, 0 for "Continue Processing" to 7 for "Sound
// Check". Both must change together: confirm() acts on the index, and refuseWithoutDatabase()
// takes its box title from here.
const QStringList& menuEntries() {
    static const QStringList entries = {
        "Continue Processing", "Exit Application", "User Sign-On",
        "User Sign-Off/Exit",  "Settings",         "Refresh Data From Host",
        "Utilities",           "Sound Check"};
    return entries;
}

QString optionsTitle(const StationState& state) {
    return QStringLiteral("Options - Tarvo Order Application   ") + state.versionText;
}

// Runs two gates before the entry itself: the restart gate, then the database gate. A refused
// entry leaves the menu open. The index may be -1 for no selection; it passes both gates when
// nothing has changed and ends in the default case, which does nothing.
MenuOutcome OptionsMenu::confirm(int entry) {
    // Recorded before the gates, so choice() returns this entry even when one of them refuses it.
    // The enum has int as its fixed underlying type, so -1 is a valid value of it.
    choice_ = MenuEntry(entry);
    if (settingsChanged_ && entry != ExitEntry) {
        station_.dialogs.showBox(QStringLiteral("You must Exit / Restart the application"),
                                 QStringLiteral("New Settings"));
        return {false, Panel::None, ExitEntry};
    }
    // Continue, Exit, Utilities and Sound Check stay usable at a station without a database; these
    // four read or write the store.
    const bool needsDatabase = entry == SignOnEntry || entry == SignOffEntry ||
                               entry == SettingsEntry || entry == RefreshEntry;
    if (needsDatabase && !station_.hasDatabase()) {
        refuseWithoutDatabase(entry);
        return {};
    }
    switch (entry) {
    case ContinueEntry:
        return {true};
    case ExitEntry:
        return exitApplication();
    case SignOnEntry:
        return {false, Panel::SignOn};
    case SignOffEntry:
        signOff();
        return {true};
    case SettingsEntry:
        return {false, Panel::Settings};
    case RefreshEntry:
        return {false, Panel::Refresh};
    case UtilitiesEntry:
        return {false, Panel::Utilities};
    case SoundCheckEntry:
        // Also when start-up found no sound: this is how the picker tests it.
        station_.loadPendingSound();
        station_.sound.play();
        return {};
    default:
        return {};
    }
}

// Closes the screen in every case; the mode decides only whether the user is signed off first.
// Mode 0 keeps the user signed on, 1 asks, and any other value signs off without asking.
MenuOutcome OptionsMenu::exitApplication() {
    // Without a database nobody can have signed on, and nothing can be stored.
    if (!station_.hasDatabase())
        return {true};
    switch (station_.state.exitSignOffMode) {
    case 0:
        break;
    case 1: {
        ChoiceRequest request;
        request.title = QStringLiteral("EXIT APPLICATION");
        request.entries = {QStringLiteral("EXIT / SIGN-OFF"), QStringLiteral("EXIT ONLY")};
        request.preselect = 0;
        // Entry 0 is "EXIT / SIGN-OFF", also the preselected one. Any other answer exits with the
        // user still signed on.
        if (station_.dialogs.chooseEntry(request) == 0)
            signOff();
        break;
    }
    default:
        signOff();
    }
    return {true};
}

// The log line has to come before the reset: afterwards it would name user 0 instead of the one
// who left.
void OptionsMenu::signOff() {
    log::event(log::station(), QStringLiteral("sign-off"),
               QStringLiteral("user %1 %2 signed off")
                   .arg(station_.state.userNumber)
                   .arg(station_.state.userName));
    station_.state.userNumber = 0;
    saveUser(station_.state, station_.storeSession(), station_.dialogs);
}

void OptionsMenu::refuseWithoutDatabase(int entry) {
    station_.dialogs.showBox(QStringLiteral("This station has no database.") + CRLF + CRLF +
                                 station_.state.dbPath,
                             menuEntries().value(entry), MessageIcon::Warning);
}

QString OptionsMenu::currentUserLine() const {
    return QStringLiteral("Current User: ") + QString::number(station_.state.userNumber) + u' ' +
           station_.state.userName;
}

SettingsForm OptionsMenu::openSettings() {
    const StationState& state = station_.state;
    const Result<store::Database*> db = station_.storeSession().database();
    // A failed open and a failed query end in the same Result, so one check below covers both.
    const Result<QStringList> choices = db ? store::sectionChoices(**db) : db.failure();
    if (!choices)
        station_.dialogs.failureBox(choices.failure(), QStringLiteral("Settings"));
    // The panel opens even when the sections cannot be read; "ALL" is then the one choice.
    const QStringList sections = choices.valueOr({QStringLiteral("ALL")});
    // indexOf() gives -1 for a work section that is not in the list, and max() turns that into 0.
    // With the list {"ALL"} and the work section "B", "ALL" is selected.
    return {state.hostPath, sections, std::max(0, int(sections.indexOf(state.workSection))),
            currentUserLine()};
}

PanelOutcome OptionsMenu::saveSettings(const QString& pathText, const QString& section) {
    // The qualified name is needed: inside this class a plain saveSettings would find the member
    // function, not the free one that stores the values.
    if (tarvo::saveSettings(station_.state, station_.storeSession(), station_.dialogs, pathText,
                            section))
        settingsChanged_ = true;
    // The panel closes whether or not the save succeeded. The flag is not reset on failure, so an
    // earlier change still demands a restart.
    return {true, ExitEntry};
}

SignOnForm OptionsMenu::openSignOn() {
    const Result<store::Database*> db = station_.storeSession().database();
    const Result<QStringList> ids = db ? store::userIds(**db) : db.failure();
    if (!ids)
        station_.dialogs.failureBox(ids.failure(), signOnTitle);
    // The prompt takes index 0, so the first user id is at 1. When the ids cannot be read the list
    // holds the prompt alone, and checkSignOn() then refuses every index.
    users_ = QStringList{selectUser} + ids.valueOr({});
    return {users_, currentUserLine()};
}

// Wraps checkSignOn() so that its many exits share one log entry. closePanel doubles as the
// success mark, so a refusal must keep returning false there.
PanelOutcome OptionsMenu::signOn(int userIndex, const QString& password) {
    log::Step step(QStringLiteral("sign-on"));
    const PanelOutcome outcome = checkSignOn(userIndex, password);
    const StationState& state = station_.state;
    log::event(log::station(), QStringLiteral("sign-on"),
               outcome.closePanel
                   ? log::whoIsSignedOn(state)
                   : QStringLiteral("user id \"%1\" refused").arg(users_.value(userIndex)));
    return outcome;
}

// The state is written only after the last check has passed: a refused sign-on leaves the previous
// user in place and the panel open.
PanelOutcome OptionsMenu::checkSignOn(int userIndex, const QString& password) {
    // Index 0 is the prompt and -1 no selection. With two user ids the list has three entries, and
    // 1 and 2 are accepted.
    if (userIndex <= 0 || userIndex >= users_.size()) {
        station_.dialogs.showBox(QStringLiteral("Please Select A User ID"), signOnTitle);
        return {false};
    }
    StationState& state = station_.state;
    const Result<store::Database*> db = station_.storeSession().database();
    const Result<std::optional<store::SignedOnUser>> found =
        db ? store::checkSignOn(**db, users_[userIndex], password) : db.failure();
    if (!found) {
        station_.dialogs.failureBox(found.failure(), signOnTitle);
        return {false};
    }
    const std::optional<store::SignedOnUser>& user = *found;
    // The result has two levels: a failure means the check could not be made, an empty optional
    // means that it was made and no user matched.
    if (!user) {
        station_.dialogs.showBox(QStringLiteral("Invalid User / Password"), signOnTitle);
        return {false};
    }
    // The claimed names of the host carry five digits: a longer number would
    // claim orders that no finalize or return finds again.
    if (!host::fitsClaimedName(user->number)) {
        station_.dialogs.showBox(
            QStringLiteral("User number %1 cannot sign on: order files carry user numbers "
                           "from 1 to %2.")
                    .arg(user->number)
                    .arg(host::largestUserNumber) +
                CRLF + CRLF + QStringLiteral("Ask for a user number in that range."),
            signOnTitle);
        return {false};
    }
    state.userNumber = user->number;
    state.userName = user->name;
    // The mark is looked up in the name as stored, before it is cut off. From here on userIsAdmin
    // alone carries it, so the flag has to be set first and saveUser() called after both.
    state.userIsAdmin = store::hasAdminMark(user->name);
    QString suffix;
    if (state.userIsAdmin) {
        state.userName = store::nameBeforeAdminMark(user->name);
        suffix = QStringLiteral(" *ADMIN* ");
    }
    saveUser(state, station_.storeSession(), station_.dialogs);
    station_.dialogs.showBox(QStringLiteral("Welcome User: ") + QString::number(state.userNumber) +
                                 u' ' + state.userName + suffix,
                             QStringLiteral("Tarvo User Setting"));
    // An order number of -1 means that the station holds no order. With an order held, the Get
    // Order button is left as it is.
    if (state.orderNumber == -1) {
        station_.view.setGetOrderEnabled(true);
        station_.view.setFinalizeEnabled(false);
    } else {
        station_.view.setFinalizeEnabled(true);
    }
    return {true, ContinueEntry};
}

PanelOutcome OptionsMenu::refresh(const host::Progress& progress) {
    const StationState& state = station_.state;
    const QString title = QStringLiteral("Host: ") + state.hostPath;
    if (station_.dialogs.showBox(QStringLiteral("OK to retrieve data from host ?"), title,
                                 MessageIcon::None, MessageButtons::OkCancel) == Answer::Cancel)
        return {false};
    log::Step step(QStringLiteral("refresh"));
    refreshFromHost(state, station_.storeSession(), station_.dialogs, progress);
    station_.dialogs.showBox(
        QStringLiteral("Process complete. Please exit and restart the application."), title);
    // Shares the flag with saved settings: from now on confirm() answers any entry but Exit with
    // the restart message.
    settingsChanged_ = true;
    return {true, ExitEntry};
}

} // namespace tarvo::options
