/*
 * Moves settings and the signed-on user between the station's state and its database file, and
 * reports upkeep results. retrieveSettings fills state.userNumber and getUser then looks that
 * number up, so the settings have to be read first. Failures to open the file and failures to read
 * or write it take the same path into one box, except in getUser, which shows nothing.
 */
#include "station/database_steps.h"

#include "store/settings.h"
#include "store/users.h"

namespace tarvo {

namespace {

void reportCreateFailure(Dialogs& dialogs, const Result<void>& created, const QString& text) {
    if (!created)
        dialogs.showBox(text, QStringLiteral("Error: ") + QString::number(created.failure().number),
                        MessageIcon::Critical);
}

} // namespace

// The two results are looked at separately, so the picker may see two boxes, areas first.
void reportUpkeep(const store::Upkeep& upkeep, Dialogs& dialogs) {
    reportCreateFailure(dialogs, upkeep.areas, QStringLiteral("Error Creating Area Table"));
    reportCreateFailure(dialogs, upkeep.options, QStringLiteral("Error Creating Options Table"));
}

void upgradeDatabase(store::Database& db, Dialogs& dialogs) {
    // Braces evaluate from left to right and both checks finish before the first box opens.
    // patchCheck then runs whatever the checks came to.
    reportUpkeep({store::areaTableCheck(db), store::optionTableCheck(db)}, dialogs);
    store::patchCheck(db);
}

void upgradeDatabase(const QString& dbPath, Dialogs& dialogs) {
    reportUpkeep(store::upkeep(dbPath), dialogs);
}

bool retrieveSettings(StationState& state, store::Session& session, QString& lineSortOrder,
                      Dialogs& dialogs) {
    // The defaults take the sort from the state as it is now, so they must be built before
    // defaultLineSort is overwritten below.
    const auto defaults = store::Settings::defaultsFor(state.appPath, state.defaultLineSort);
    const Result<store::Database*> db = session.database();
    // With no database the read consists of the defaults and the open failure. The assignments
    // below therefore need no test, and the station has usable settings even when this returns
    // false.
    const store::SettingsRead read =
        db ? store::readSettings(**db, defaults) : store::SettingsRead{defaults, db.failure()};
    const store::Settings& settings = read.settings;
    state.hostPath = settings.hostPath;
    state.workSection = settings.workSection;
    state.userNumber = settings.userNumber;
    state.quantityEntryMode = settings.quantityEntryMode;
    state.scanEachLimit = settings.scanEachLimit;
    state.exitSignOffMode = settings.exitSignOffMode;
    state.defaultLineSort = settings.defaultLineSort;
    if (!read.status) {
        dialogs.failureBox(read.status.failure(), QStringLiteral("Retrieve Settings"));
        return false;
    }
    lineSortOrder = store::lineSortFor(state.defaultLineSort);
    return true;
}

bool saveSettings(StationState& state, store::Session& session, Dialogs& dialogs,
                  const QString& pathText, const QString& section) {
    const QString title = QStringLiteral("Save Settings");
    if (dialogs.ask(QStringLiteral("OK to save settings ?"), title) == Answer::Cancel)
        return false;
    // The save below takes both values from the state, so they are set first; a cancelled question
    // has returned by now and leaves the state untouched.
    state.workSection = section;
    state.hostPath = store::withTrailingSeparator(pathText);
    const Result<store::Database*> db = session.database();
    const Result<void> saved =
        db ? store::saveHostSettings(**db, state.hostPath, state.workSection) : db.failure();
    if (!saved) {
        dialogs.failureBox(saved.failure(), title);
        return false;
    }
    dialogs.showBox(QStringLiteral("Settings were saved. Please exit and restart the "
                                   "application."),
                    title);
    return true;
}

bool saveUser(const StationState& state, store::Session& session, Dialogs& dialogs) {
    const Result<store::Database*> db = session.database();
    const Result<void> saved = db ? store::saveUserNumber(**db, state.userNumber) : db.failure();
    if (saved)
        return true;
    dialogs.failureBox(saved.failure(), QStringLiteral("Save User"));
    return false;
}

void getUser(StationState& state, store::Session& session) {
    // A file that cannot be opened is nobody signed on.
    const Result<store::Database*> db = session.database();
    const store::StationUser user =
        db ? store::getUser(**db, state.userNumber) : store::StationUser();
    // All three fields are replaced together, so the name and administrator right of an earlier
    // user cannot stay behind with a new number.
    state.userNumber = user.number;
    state.userName = user.name;
    state.userIsAdmin = user.isAdmin;
}

} // namespace tarvo
