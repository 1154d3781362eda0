/*
 * Runs the main screen's operations on the shared state, from start-up through claiming, scanning,
 * sorting and filtering to the empty screen. startUp has to come first, since it sets the folder
 * and database paths that the other operations read. Import, sort and display changes all end in
 * refreshOrderData, which reads the order header, loads the line list through the current filters
 * and then redraws the view. The deferring, starting and claiming flags decide how much of that is
 * read at once, and finishStartUp supplies what a start-up left out. Scans are passed on to free
 * functions, which call back through the LineView interface.
 */
#include "station/station.h"

#include "core/station_log.h"

#include "core/text.h"
#include "host/file_pattern.h"
#include "host/host_files.h"
#include "host/host_wait.h"
#include "host/order_file.h"
#include "host/queue_name.h"
#include "picking/line_filter.h"
#include "picking/order_view.h"
#include "station/database_steps.h"
#include "station/pending_order.h"
#include "station/scan_step.h"
#include "station/station_lock.h"
#include "store/database.h"
#include "store/line_reader.h"
#include "store/order_lines.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/station_data.h"
#include "store/users.h"

#include <QDir>
#include <QFileInfo>
#include <QTime>
#include <QVersionNumber>

namespace tarvo {

namespace {
const QString startupTitle = QStringLiteral("Tarvo Startup");
const QString userTitle = QStringLiteral("Tarvo User Setting");
const QString refreshTitle = QStringLiteral("Refresh Order Data");
// The blanks at the end separate the title from the version text, which is appended to it
// directly.
const QString applicationTitle = QStringLiteral("Tarvo Order Application   ");
// The tax line as it stands while no order is shown.
const QString taxLineCaption = QStringLiteral("TAX JURISDICTION:");
} // namespace

// File names are appended to the result without a separator, so the slash at the end matters: "
// /opt/tarvo " becomes "/opt/tarvo/", and a path that already ends in a slash gets no second one.
QString programFolderPath(const QString& folder) {
    const QString trimmed = folder.trimmed();
    return trimmed.endsWith(u'/') ? trimmed : trimmed + u'/';
}

QString versionTextFor(const QString& version) {
    const QVersionNumber v = QVersionNumber::fromString(version);
    return QStringLiteral("Version %1.%2.%3")
        .arg(v.majorVersion())
        .arg(v.minorVersion())
        .arg(v.microVersion());
}

Station::Station(StationState& stationState, Prompt& prompt, MainView& mainView,
                 device::SoundCue& soundCue)
    : state(stationState), dialogs(stationState, prompt), view(mainView), sound(soundCue) {
    // The list gets the session before the session has a path; checkDatabase sets that later. The
    // session is declared ahead of the list in the class, so the list is destroyed first and its
    // statements do not outlast the connection.
    lines.useSession(session_);
}

// The steps build on one another: lock, defaults, database, settings, user, then a pending order.
// The two early returns, for a refused folder and for a missing database, leave the screen
// disabled and formReady false.
void Station::startUp(const QString& programFolder, const QString& version) {
    state.appPath = programFolderPath(programFolder);
    log::openStationLog(state.appPath);
    log::Step step(QStringLiteral("start"));
    log::event(log::station(), QStringLiteral("start"),
               QStringLiteral("version %1 in %2").arg(version, state.appPath));
    state.soundEnabled = false;
    soundPending_ = false;
    sumsPending_ = false;
    fields.formReady = false;
    view.scaleToDisplay();
    view.hideDetailPanels();

    // The folder is locked before anything in it is cleaned up or opened, because removeLeftovers
    // deletes temporaries and update folders that another running station could still be using.
    if (const Result<void> held = holdProgramFolder(state.appPath); !held) {
        log::event(log::station(), QStringLiteral("start"),
                   QStringLiteral("refused: ") + held.failure().text());
        dialogs.showBox(held.failure().description, startupTitle, MessageIcon::Critical);
        view.disableAll();
        return;
    }

    // These defaults are what stands when the database check fails, as the start then ends before
    // any setting or user is read.
    state.userNumber = 0;
    state.userName = QStringLiteral("N/A");
    state.userIsAdmin = false;
    state.orderNumber = 0;
    fields.currentOrderDate = QDate::currentDate();
    state.bundleCount = Decimal();
    state.quantityEntryMode = 0;
    state.scanEachLimit = 0;
    state.exitSignOffMode = 0;
    state.defaultLineSort = 0;

    state.versionText = versionTextFor(version);
    view.setTitle(applicationTitle + state.versionText);

    // Sort 0 is the one the Section button selects in sortLines, so the button marked active below
    // agrees with the order of the lines. Display mode 2 starts the list on unconfirmed lines.
    fields.lineSortOrder = store::lineSortFor(0);
    fields.lineFilter = {};
    state.lineDisplayMode = 2;
    view.markSectionSortActive();

    state.workSection = QStringLiteral("WHSE");
    state.categoryFilterIndex = 0;
    state.sectionFilterIndex = 0;

    removeLeftovers();
    state.dbPath = state.appPath + QStringLiteral("tarvo.mdb");
    if (!checkDatabase()) {
        log::event(log::station(), QStringLiteral("start"), QStringLiteral("no database"));
        view.disableAll();
        return;
    }

    // The upgrade runs ahead of the first reads, so settings, categories, user and order are read
    // from the file as the upgrade left it.
    if (const auto db = session_.database())
        upgradeDatabase(**db, dialogs);
    tarvo::retrieveSettings(state, session_, fields.lineSortOrder, dialogs);

    // The order counts here: applyWorkSection looks up the names loaded just before it, and
    // greetUser tests the user number that getUser has had the chance to set.
    loadCategoryNames();
    applyWorkSection();
    getUser(state, session_);
    greetUser();
    // The rest of a resumed order's list is read by finishStartUp, after the
    // first paint, not by turns of the event loop that would come before it.
    lines.holdIdleTurns(deferring_);
    // Raised only around the pending-order check, so that a refresh made from within it takes the
    // short first-screen path. Later refreshes read the whole list.
    startingUp_ = true;
    checkForPending();
    startingUp_ = false;
    if (deferring_) {
        // Sound counts as enabled while its file is still unopened; loadPendingSound settles the
        // flag at the first scan or in finishStartUp, whichever comes first.
        state.soundEnabled = true;
        soundPending_ = true;
    } else {
        loadSound();
    }
    fields.formReady = true;
    log::event(log::station(), QStringLiteral("start"),
               QStringLiteral("ready, ") + log::whoIsSignedOn(state), log::orderOf(state));
}

// What a station stopped in the middle of a step left in its program folder:
// the temporaries of its writes, and the folders that updates ran from (an
// update has ended by the time the station starts again).
void Station::removeLeftovers() {
    host::removeStaleTemporariesIn(state.appPath);
    const QDir folder(state.appPath);
    // The names start with a dot, so the listing needs the Hidden flag to find them. Symbolic
    // links are left out, which keeps the removal to real folders.
    for (const QString& name : folder.entryList({QStringLiteral(".update-*")},
                                                QDir::Dirs | QDir::Hidden | QDir::NoSymLinks))
        QDir(folder.filePath(name)).removeRecursively();
}

// The database file is delivered with the station; without it, or when it
// is not a station database, the screen stays disabled.
bool Station::checkDatabase() {
    // The file is looked for before the session gets its path, so a missing file is reported by
    // its full name and not as a failure to open.
    if (!QFileInfo::exists(state.dbPath)) {
        dialogs.showBox(QStringLiteral("File Not Found: ") + state.dbPath, startupTitle,
                        MessageIcon::Critical);
        return false;
    }
    session_.setPath(state.dbPath);
    const Result<store::Database*> db = session_.database();
    // The assignment is intended: it records the success that hasDatabase() reports and returns
    // true in one go.
    if (db && store::isStationDatabase(**db))
        return databaseReady_ = true;
    // Two cases meet here. A file that opened but is no station database gets a failure made up on
    // the spot; one that did not open passes on its own failure.
    const Failure failure =
        db ? Failure{1, QStringLiteral("no such table: Order_Detail")} : db.failure();
    dialogs.showBox(failure.text(), startupTitle, MessageIcon::Critical);
    return false;
}

// Defaults go in first and rows from the database replace them, so a failed read still leaves
// slots 1 to 12 named. A row numbered 3 replaces "CATEGORY 3" and a row numbered 13 is skipped.
// Slot 0 stays empty unless a row fills it.
void Station::loadCategoryNames() {
    fields.categoryNames[0].clear();
    for (int slot = 1; slot <= 12; ++slot)
        fields.categoryNames[slot] = QStringLiteral("CATEGORY %1").arg(slot);
    const Result<store::Database*> db = database();
    const auto categories =
        db ? store::salesCategories(**db) : Result<std::vector<store::SalesCategory>>(db.failure());
    // A row outside the 13 slots, or without a name, has no place and is
    // passed over.
    for (const store::SalesCategory& category : categories.valueOr({})) {
        // A row without a number becomes -1 and is dropped by the range check below.
        const qint64 slot = category.number.value_or(-1);
        if (slot < 0 || slot > 12 || category.description.isEmpty())
            continue;
        fields.categoryNames[slot] = category.description;
    }
}

// Needs the category names loaded. When the work section yields no start-up filter, the categories
// and their text stay as they were.
void Station::applyWorkSection() {
    state.sectionFilterText = QStringLiteral("All Sections");
    if (auto filter = picking::startupCategoryFilter(state.workSection, fields.categoryNames)) {
        fields.lineFilter.categories = filter->categories;
        state.categoryFilterText = filter->text;
    }
}

// User number 0 means nobody is signed on. In that case fetching and finalizing orders are
// switched off after the message; the signed-on branch leaves both controls as they are.
void Station::greetUser() {
    if (state.userNumber != 0) {
        dialogs.showMessage(QStringLiteral("Welcome User: ") + CRLF + CRLF +
                                QString::number(state.userNumber) + u' ' + state.userName + CRLF +
                                CRLF + QStringLiteral("Date: ") +
                                QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")) + CRLF +
                                QStringLiteral("Time: ") +
                                QTime::currentTime().toString(QStringLiteral("HH:mm:ss")),
                            userTitle);
        return;
    }
    dialogs.showMessage(QStringLiteral("Current User: ") + state.userName + CRLF + CRLF +
                            QStringLiteral("Please SIGN-ON") + CRLF +
                            QStringLiteral("(Options | User Sign-On)"),
                        userTitle);
    view.setGetOrderEnabled(false);
    view.setFinalizeEnabled(false);
}

void Station::checkForPending() {
    // The namespace has to be spelled out: inside the class the plain name finds the member, which
    // hides the free function of the same name. The same holds for retrieveSettings, scanEntry and
    // manualConfirm.
    tarvo::checkForPending(*this);
}

Result<store::Database*> Station::database() {
    return lines.database(state.dbPath);
}

store::Session& Station::storeSession() {
    // The path is set from the state at each call, so the session follows state.dbPath.
    session_.setPath(state.dbPath);
    return session_;
}

bool Station::retrieveSettings() {
    return tarvo::retrieveSettings(state, storeSession(), fields.lineSortOrder, dialogs);
}

void Station::scanEntry(const QString& text) {
    loadPendingSound();
    // A database that cannot be opened reaches the scan step as a null pointer, not as a failure.
    ScanContext context{
        state, fields, dialogs, sound, *this, storeSession(), database().valueOr(nullptr)};
    // Only a typed scan is given the view; manualConfirm leaves this member at its default.
    context.screen = &view;
    tarvo::scanEntry(context, text);
}

void Station::manualConfirm() {
    loadPendingSound();
    ScanContext context{
        state, fields, dialogs, sound, *this, storeSession(), database().valueOr(nullptr)};
    tarvo::manualConfirm(context);
}

// A negative row means that nothing matched; the list then keeps its current row and the caller
// gets false. The detail panel is not redrawn here, nor in the two moves below.
bool Station::moveToItem(qint64 itemNumber) {
    const int row = lines.findItem(itemNumber);
    if (row >= 0)
        lines.setCurrentRow(row);
    return row >= 0;
}

bool Station::moveToLine(qint64 lineNumber) {
    const int row = lines.findLine(lineNumber);
    if (row >= 0)
        lines.setCurrentRow(row);
    return row >= 0;
}

bool Station::moveToRow(qint64 rowId) {
    const int row = lines.findRowId(rowId);
    if (row >= 0)
        lines.setCurrentRow(row);
    return row >= 0;
}

// Needs both a selection and a current row. The id returned is that of the current row, even when
// several lines are selected.
std::optional<qint64> Station::selectedRowId() const {
    if (lines.selection().isEmpty() || lines.currentRow() < 0)
        return std::nullopt;
    return lines.rowId(lines.currentRow());
}

// The alert sound is opened once; without its file or a working device the
// station runs on without the cue.
void Station::loadSound() {
    state.soundEnabled = true;
    // A copy whose name lost its capitals is found all the same.
    const auto found = host::listFiles(state.appPath, QStringLiteral("tarvo.WAV"));
    if (!found || found->isEmpty()) {
        dialogs.showBox(QStringLiteral("'Sound File' not found. File Name: ") + state.appPath +
                            QStringLiteral("tarvo.WAV") + CRLF + CRLF +
                            QStringLiteral("Sound is not enabled."),
                        QStringLiteral("Enable Sound"));
        state.soundEnabled = false;
        return;
    }
    // The name is taken from the folder listing, since its capitals may differ from the expected
    // ones and a case-sensitive disk would not find it otherwise.
    if (const Result<void> loaded = sound.load(state.appPath + found->first()); !loaded) {
        state.soundEnabled = false;
        dialogs.failureBox(loaded.failure(), QStringLiteral("Load Sound File"));
    }
}

// The remaining keys are read in one go before idle turns are allowed again, so the list has
// nothing left over for them from the start-up. The sums follow only when a resumed order was
// shown without them.
void Station::finishStartUp() {
    lines.readAllKeys();
    lines.holdIdleTurns(false);
    loadPendingSound();
    if (!sumsPending_)
        return;
    // Cleared before the reads, so a failure here is not tried again; the order information then
    // keeps its empty sums until the next refresh.
    sumsPending_ = false;
    const Result<store::Database*> db = database();
    const Result<picking::OrderHeader> header = db ? store::readOrderHeader(**db, state.orderNumber)
                                                   : Result<picking::OrderHeader>(db.failure());
    if (!header)
        return;
    // The sums must be in fields.pieces before the labels are built from them.
    getTotalPieces(0);
    view.showOrderInfo(picking::orderLabels(state.orderNumber, *header, fields.pieces),
                       picking::taxJurisdictionLine(*header));
}

void Station::loadPendingSound() {
    if (!soundPending_)
        return;
    // Cleared before the attempt, so a sound file that fails to load is reported once and not at
    // each scan.
    soundPending_ = false;
    loadSound();
}

bool Station::loadOrderDetail(const QString& localOrderFile, const QString& localIndexFile) {
    log::Step step(QStringLiteral("import"));
    const QString name = QFileInfo(localOrderFile).fileName();
    // The part details and the path are copied here, before the work leaves this thread, so the
    // import reads neither the shared state nor the station's own session. The state must already
    // describe the claimed part.
    const host::OrderPart part{state.orderPartNumber, state.orderPartCount, state.pickArea,
                               state.userNumber};
    const QString dbPath = storeSession().path();
    // The import runs off the screen's thread, through a connection of its
    // own that it opens and closes there: the screen keeps painting, with
    // the waiting notice, and reads the order once it is committed.
    const auto imported = host::onHost([&] {
        store::Session importing(dbPath);
        return host::importOrder(importing, part, localOrderFile, localIndexFile);
    });
    if (!imported) {
        const Failure& failure = imported.failure();
        dialogs.showBox(
            QStringLiteral("File Loading Order File") + CRLF + CRLF + failure.description,
            QStringLiteral("Load Order ") + QString::number(failure.number), MessageIcon::Critical);
        // The state still holds the previous order number at this point, so the number for the log
        // comes from the file name. Digits that give no number become 0, which logs no order.
        log::event(log::picking(), QStringLiteral("import"), name + QStringLiteral(" refused"),
                   log::orderOf(state, host::QueueName::orderDigitsOf(name).toInt()));
        return false;
    }
    state.orderNumber = imported->orderNumber;
    fields.currentOrderDate = imported->orderDate;
    // Without this, importing the same order number again could pass the number check in
    // refreshOrderData and show the old counts.
    fields.progress.reset();
    claiming_ = true;
    refreshOrderData();
    claiming_ = false;
    log::event(log::picking(), QStringLiteral("import"), name + QStringLiteral(" stored"),
               log::orderOf(state));
    // True means that the order was stored. A refresh that could not show it has already reported
    // that itself.
    return true;
}

void Station::end() {
    log::event(log::station(), QStringLiteral("end"), log::whoIsSignedOn(state),
               log::orderOf(state));
}

void Station::refreshOrderData() {
    const Result<store::Database*> db = database();
    const Result<picking::OrderHeader> header = db ? store::readOrderHeader(**db, state.orderNumber)
                                                   : Result<picking::OrderHeader>(db.failure());
    // Having a header implies that the database opened, and the uses of **db further down rely on
    // this return.
    if (!header)
        return showWithoutOrder(header.failure());
    state.bundleCount = Decimal::fromVariant(header->bundles);
    state.orderLocation = header->orderLocation.toString();
    // A start-up that resumes the order, and a claim, on a screen, read
    // where the first screenful of lines stands, with the number of lines
    // and the progress counted in one pass: the list reads the rest once the
    // screen has painted, or at the first call that needs it. The sums of a
    // resumed order, which show only on the hidden order information, wait
    // for finishStartUp.
    const bool firstScreen = (startingUp_ || claiming_) && deferring_;
    const picking::LineQuery query = picking::buildLineQuery(lineSelection());
    Result<void> loaded;
    // The count comes first because loadFirstRows is told how many lines the list will have,
    // although it reads only the first of them.
    if (firstScreen) {
        // A claim's sums are added up in the same pass.
        const auto counted = store::countListedLines(**db, query, state.orderNumber, claiming_);
        if (counted) {
            fields.progress = MainFields::KnownProgress{state.orderNumber, counted->progress};
            loaded = lines.loadFirstRows(state.dbPath, query, int(counted->listed));
            // The sums are filed under the generation read after the load, so that getTotalPieces
            // below finds them current and does not add them up again.
            if (loaded && counted->ordered)
                orderedTotals_ =
                    OrderedTotals{state.orderNumber, lines.generation(), *counted->ordered};
        } else {
            loaded = counted.failure();
        }
    } else {
        loaded = lines.load(state.dbPath, query);
    }
    if (!loaded)
        return showWithoutOrder(loaded.failure());
    // A claim has its sums already, so only a resumed order leaves them pending. An ordinary
    // refresh before finishStartUp clears the flag and adds them up at once.
    sumsPending_ = firstScreen && startingUp_;
    if (sumsPending_)
        fields.pieces = {};
    else
        getTotalPieces(0);
    const auto labels = picking::orderLabels(state.orderNumber, *header, fields.pieces);
    state.pickArea = header->pickArea.toString();
    view.setTitle(picking::orderWindowTitle(*header));
    view.showOrderInfo(labels, picking::taxJurisdictionLine(*header));
    // Progress is counted by order number alone, without the filters, so sorting or filtering the
    // same order reuses it. Counts held for order 1201 are dropped when order 1202 is shown. If
    // the new count fails, the progress text is empty.
    if (!fields.progress || fields.progress->orderNumber != state.orderNumber) {
        fields.progress.reset();
        if (const auto counted = store::lineProgress(**db, state.orderNumber))
            fields.progress = MainFields::KnownProgress{state.orderNumber, *counted};
    }
    view.showProgress(fields.progress ? picking::progressText(fields.progress->lines) : QString());
    view.showLineFilter(
        picking::filterNotice(state.lineDisplayMode, fields.lineFilter, state.categoryFilterText));
    view.clearScanEntry();
    showDetail();
    view.setScanPanelVisible(true);
    view.setScanFocus();
}

picking::LineSelection Station::lineSelection() const {
    return {state.orderNumber, fields.lineFilter, state.lineDisplayMode, fields.lineSortOrder};
}

// Without its header row or its lines the order cannot be shown: the screen
// goes to its state without an order.
void Station::showWithoutOrder(const Failure& failure) {
    dialogs.failureBox(failure, refreshTitle);
    showNoOrder();
}

// Clears the screen and the fields behind it but leaves state.orderNumber, the filters and the
// sort order alone; a caller that lets go of the order sets the number itself.
void Station::showNoOrder() {
    lines.unload();
    fields.shownItemNumber = 0;
    view.hideDetailPanels();
    view.disableDetails();
    view.setScanPanelVisible(false);
    view.setInfoEnabled(false);
    fields.progress.reset();
    view.showProgress({});
    view.showLineFilter({});
    view.clearScanEntry();
    view.showOrderInfo({}, taxLineCaption);
    view.setTitle(applicationTitle + state.versionText);
}

// Keeps shownItemNumber in step with the panel: it is 0 whenever no line is shown.
void Station::showDetail() {
    const auto line = lines.currentLine();
    if (!line) {
        view.hideItemDetail();
        fields.shownItemNumber = 0;
        return;
    }
    view.showItemDetail(picking::itemDetailFor(*line));
    fields.shownItemNumber = line->itemNumber.toInt();
}

void Station::confirmReset() {
    view.restoreItemDetail();
    showDetail();
}

void Station::setCurrentSelection() {
    lines.setCurrentSelection();
}

// The ordered sums change only with the lines' keys and ordered quantities,
// which the line list watches: they are added up again when it reads the
// lines afresh.
void Station::getTotalPieces(int mySelect) {
    // Only ordered sums are kept, and both the order number and the generation must match. Sums
    // stored for order 1201 at generation 7 no longer serve once the list stands at generation 8.
    // Shipped sums are read each time.
    if (mySelect == 0 && orderedTotals_ && orderedTotals_->orderNumber == state.orderNumber &&
        orderedTotals_->generation == lines.generation()) {
        fields.pieces = orderedTotals_->pieces;
        return;
    }
    const Result<store::Database*> db = database();
    const auto quantity =
        mySelect == 0 ? store::LineQuantity::Ordered : store::LineQuantity::Shipped;
    const Result<PieceTotals> totals =
        db ? store::sumLineQuantities(**db, state.orderNumber, quantity)
           : Result<PieceTotals>(db.failure());
    fields.pieces = totals.valueOr(PieceTotals());
    // A failed read leaves default totals in the fields but is not stored, so the next call tries
    // again.
    if (mySelect == 0 && totals)
        orderedTotals_ = OrderedTotals{state.orderNumber, lines.generation(), *totals};
}

void Station::sortLines(LineSort sort) {
    view.markSortActive(int(sort));
    switch (sort) {
    case LineSort::Section:
        fields.lineSortOrder = store::lineSortFor(0);
        sectionFilterDialog();
        break;
    case LineSort::Category:
        categoryFilterDialog();
        break;
    case LineSort::Description:
    case LineSort::Line:
        fields.lineSortOrder = store::lineSortFor(qint16(sort));
        break;
    }
    refreshOrderData();
}

// The filter dialog "sortPrompt": the chosen entry's index, -1 for none.
int Station::askFilter(const QString& heading, const QStringList& entries, int preselect) {
    const int chosen =
        dialogs.prompt()
            .choose({QStringLiteral("sortPrompt"), QStringLiteral("Filter Selections"), heading,
                     entries, preselect})
            .value_or(-1);
    // An index outside the entries counts as no choice, so callers may use any result of 0 or more
    // to index the list they passed in.
    return chosen >= 0 && chosen < entries.size() ? chosen : -1;
}

void Station::sectionFilterDialog() {
    const Result<store::Database*> db = database();
    const Result<QVariantList> sections =
        db ? store::orderSections(**db, state.orderNumber) : Result<QVariantList>(db.failure());
    const QStringList entries = picking::sectionEntries(sections.valueOr(QVariantList()));
    const int chosen = askFilter(QStringLiteral("Section Sort / Filter"), entries,
                                 picking::sectionPreselect(state.sectionFilterIndex, entries));
    state.sectionFilterIndex = chosen;
    state.sectionFilterText = chosen >= 0 ? entries[chosen] : QString();
    // The index and text just stored are only the raw answer; sectionChoice turns them into the
    // filter and the text to show, including for a dismissed dialog, where they are -1 and empty.
    const picking::SectionChoice choice =
        picking::sectionChoice(state.sectionFilterIndex, state.sectionFilterText);
    state.sectionFilterText = choice.text;
    fields.lineFilter.section = choice.section;
}

void Station::categoryFilterDialog() {
    const auto menu =
        picking::categoryMenu(state.workSection, fields.categoryNames, state.categoryFilterIndex);
    const int chosen =
        askFilter(QStringLiteral("Category Sort / Filter"), menu.entries, menu.preselect);
    state.categoryFilterIndex = chosen;
    state.categoryFilterText = chosen >= 0 ? menu.entries[chosen] : QString();
    fields.lineSortOrder = store::lineSortFor(2);
    // Without a value the earlier category filter stays in force, unlike the section filter, which
    // is replaced each time.
    if (auto categories = picking::categoriesFor(state.workSection, chosen))
        fields.lineFilter.categories = *categories;
}

void Station::displayLines() {
    view.hideItemDetail();
    const int chosen =
        dialogs.prompt()
            .choose({QStringLiteral("resetPrompt"),
                     QStringLiteral("Reset Order"),
                     QStringLiteral("Section: ") + state.sectionFilterText + CRLF +
                         QStringLiteral("Category: ") + state.categoryFilterText,
                     {QStringLiteral("All Items"), QStringLiteral("Confirmed Items"),
                      QStringLiteral("Unconfirmed Items"), QStringLiteral("Exceptions")},
                     2})
            .value_or(-1);
    // The position in the list is the display mode itself, so the entries must keep their order:
    // "Confirmed Items" is entry 1 and mode 1, and the preselected entry 2 is "Unconfirmed Items".
    state.lineDisplayMode = chosen;
    refreshOrderData();
    // Brings back the detail panel hidden before the prompt; it comes after the refresh so that
    // the panel shows the new current line.
    confirmReset();
}

void Station::listRowChanged(int row) {
    lines.setCurrentRow(row);
    // The row is read back from the list, so what gets selected is the row the list actually holds
    // as current.
    if (lines.currentRow() >= 0)
        lines.addToSelection(lines.currentRow());
    if (!lines.selection().isEmpty())
        showDetail();
    // Focus goes back to the scan box so that the next scan lands there and not in the list.
    view.setScanFocus();
}

} // namespace tarvo
