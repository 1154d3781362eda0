/*
 * Builds the options screen and turns its clicks into calls on menu_, whose outcomes say which row
 * to select, which panel to open and whether to close. The menu sits at the top, and four panels
 * built hidden share the area below it. openPanel_ points to the panel on show and is null when
 * there is none. confirmEntry leads to openPanel, which locks the menu, and the panel buttons lead
 * to closePanel, which unlocks it. A utility can instead end the whole dialog.
 */
#include "gui/options/options_prompt.h"

#include "device/scaling.h"
#include "gui/platform/fitted_font.h"
#include "gui/platform/screen_scaling.h"
#include "gui/platform/system_clipboard.h"
#include "station/utilities.h"

#include "gui/dialogs/widgets.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>

#include <memory>

namespace tarvo::options {

using ui::makeButton;
using ui::makeFrame;
using ui::makeLabel;
using ui::stationFont;

namespace {

// Widgets made by these helpers belong to their Qt parent, which deletes them, so the raw member
// pointers need no cleanup.
QGroupBox* makeGroup(QWidget* parent, const QString& name, const QString& caption, QRect geometry) {
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(name);
    group->setGeometry(geometry);
    group->setFont(stationFont(8.25));
    return group;
}

QComboBox* makeDropDown(QWidget* parent, const QString& name, QRect geometry, double points) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    box->setFont(stationFont(points));
    box->setEditable(false);
    return box;
}

QLineEdit* makeTextBox(QWidget* parent, const QString& name, QRect geometry, double points) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    box->setFont(stationFont(points));
    return box;
}

// Rows keep the order of the entries. Row numbers are later matched against values such as
// ContinueEntry and LatestVersionEntry, so the order of the texts decides what a row does.
QListWidget* makeList(QWidget* parent, const QString& name, QRect geometry,
                      const QStringList& entries) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setGeometry(geometry);
    list->setFont(stationFont(18));
    list->addItems(entries);
    return list;
}

} // namespace

OptionsPrompt::OptionsPrompt(Station& station, QWidget* parent)
    : StationDialog(parent, QStringLiteral("optionsPrompt"), optionsTitle(station.state),
                    {14, 77, 420, 518}),
      station_(station), menu_(station) {
    // The build calls come first because they set the widget pointers that the last two lines and
    // the slots use.
    buildMenu();
    buildSettingsPanel();
    buildSignOnPanel();
    buildRefreshPanel();
    buildUtilitiesPanel();
    menuList_->setCurrentRow(ContinueEntry);
    menuList_->setFocus();
}

void OptionsPrompt::buildMenu() {
    // The frame ends at 4 + 275 = 279 and the panels start at 288 or lower, so the menu stays in
    // view, though locked, while a panel is open.
    auto* frame = makeFrame(this, QStringLiteral("Frame1"), {28, 4, 363, 275});
    menuList_ = makeList(frame, QStringLiteral("List1"), {14, 14, 333, 178}, menuEntries());
    menuOk_ = makeButton(frame, QStringLiteral("Command1"), QStringLiteral("OK"),
                         {138, 212, 79, 51}, 13.5);
    connect(menuOk_, &QPushButton::clicked, this, &OptionsPrompt::confirmEntry);
}

void OptionsPrompt::buildSettingsPanel() {
    settingsPanel_ = makeFrame(this, QStringLiteral("frmSettings"), {4, 288, 409, 207});
    settingsPanel_->setFont(stationFont(8.25));
    makeLabel(settingsPanel_, QStringLiteral("Label3"), QStringLiteral("HOST DATA PATH "),
              {8, 18, 137, 21}, 9.75);
    pathBox_ = makeTextBox(settingsPanel_, QStringLiteral("Text1"), {8, 38, 395, 25}, 9.75);
    makeLabel(settingsPanel_, QStringLiteral("Label2"), QStringLiteral("SECTION:"),
              {10, 78, 93, 17}, 9.75);
    sectionList_ = makeDropDown(settingsPanel_, QStringLiteral("Combo1"), {152, 74, 181, 24}, 9.75);
    settingsUser_ = makeLabel(settingsPanel_, QStringLiteral("Label4"),
                              QStringLiteral("Current User:"), {10, 116, 379, 21}, 9.75);
    // QLabel guesses the format by default; plain text shows a user name containing markup
    // characters as it is.
    settingsUser_->setTextFormat(Qt::PlainText);
    auto* save = makeButton(settingsPanel_, QStringLiteral("Command9"), QStringLiteral("Save"),
                            {80, 156, 111, 37}, 9.75);
    auto* cancel = makeButton(settingsPanel_, QStringLiteral("Command8"), QStringLiteral("Cancel"),
                              {208, 156, 111, 37}, 9.75);
    // If the outcome does not ask to close, closePanel returns at once and the panel keeps what
    // was typed.
    connect(save, &QPushButton::clicked, this, [this] {
        closePanel(menu_.saveSettings(pathBox_->text(), sectionList_->currentText()));
    });
    connect(cancel, &QPushButton::clicked, this, [this] { closePanel(menu_.cancelSettings()); });
    settingsPanel_->hide();
}

void OptionsPrompt::buildSignOnPanel() {
    signOnPanel_ = makeGroup(this, QStringLiteral("frmSignon"), QStringLiteral("USER SIGN-ON"),
                             {32, 288, 353, 177});
    makeLabel(signOnPanel_, QStringLiteral("Label5"), QStringLiteral("USER:"), {38, 22, 87, 27},
              13.5);
    userList_ = makeDropDown(signOnPanel_, QStringLiteral("Combo2"), {168, 18, 175, 32}, 13.5);
    makeLabel(signOnPanel_, QStringLiteral("Label6"), QStringLiteral("Password:"),
              {40, 66, 105, 27}, 13.5);
    passwordBox_ = makeTextBox(signOnPanel_, QStringLiteral("Text3"), {168, 62, 87, 35}, 13.5);
    passwordBox_->setEchoMode(QLineEdit::Password);
    // 42 is the character code of the asterisk, shown in place of each typed character.
    passwordBox_->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    passwordBox_->setMaxLength(maxPasswordLength);
    signOnUser_ = makeLabel(signOnPanel_, QStringLiteral("Label7"), QStringLiteral("Current User:"),
                            {10, 104, 309, 17}, 9.75);
    signOnUser_->setAlignment(Qt::AlignCenter);
    signOnUser_->setTextFormat(Qt::PlainText);
    auto* ok = makeButton(signOnPanel_, QStringLiteral("Command5"), QStringLiteral("OK"),
                          {64, 130, 111, 37}, 9.75);
    auto* cancel = makeButton(signOnPanel_, QStringLiteral("Command4"), QStringLiteral("Cancel"),
                              {200, 130, 111, 37}, 9.75);
    connect(ok, &QPushButton::clicked, this, &OptionsPrompt::signOn);
    connect(passwordBox_, &QLineEdit::returnPressed, this, &OptionsPrompt::signOn);
    // The box is emptied here so that the typed password does not stay behind in the hidden panel.
    connect(cancel, &QPushButton::clicked, this, [this] {
        passwordBox_->clear();
        closePanel(menu_.cancelSignOn());
    });
    signOnPanel_->hide();
}

void OptionsPrompt::buildRefreshPanel() {
    refreshPanel_ = makeFrame(this, QStringLiteral("frmRefresh"), {18, 320, 385, 133});
    hostPathBox_ = makeTextBox(refreshPanel_, QStringLiteral("Text2"), {14, 16, 353, 33}, 13.5);
    // The path is only displayed here; openPanel fills it from the station state each time.
    hostPathBox_->setReadOnly(true);
    makeLabel(refreshPanel_, QStringLiteral("Label1"),
              QStringLiteral("Retrieve latest Sales Categories, Users from HOST"),
              {10, 56, 369, 25}, 9.75);
    auto* run = makeButton(refreshPanel_, QStringLiteral("Command3"), QStringLiteral("Refresh"),
                           {82, 84, 111, 37}, 9.75);
    auto* cancel = makeButton(refreshPanel_, QStringLiteral("Command2"), QStringLiteral("Cancel"),
                              {210, 84, 111, 37}, 9.75);
    connect(run, &QPushButton::clicked, this, &OptionsPrompt::refresh);
    connect(cancel, &QPushButton::clicked, this, [this] { closePanel(menu_.cancelRefresh()); });
    refreshPanel_->hide();
}

void OptionsPrompt::buildUtilitiesPanel() {
    utilityPanel_ =
        makeGroup(this, QStringLiteral("frmUtil"), QStringLiteral("Utilities"), {2, 288, 409, 191});
    // The entries are chosen for the desktop mode at build time and are not refreshed later. A
    // successful switch closes the screen, and showOptionsMenu builds a new one next time.
    utilityList_ = makeList(utilityPanel_, QStringLiteral("List2"), {14, 24, 283, 120},
                            loadList(device::moduleResize().desktopMode));
    // Never smaller than the buttons beside it.
    ui::keepTextsWhole(utilityList_, 13.5);
    auto* ok = makeButton(utilityPanel_, QStringLiteral("Command6"), QStringLiteral("OK"),
                          {312, 26, 79, 51}, 13.5);
    connect(ok, &QPushButton::clicked, this, &OptionsPrompt::runUtility);
    auto* exit = makeButton(utilityPanel_, QStringLiteral("Command7"), QStringLiteral("EXIT"),
                            {314, 88, 79, 51}, 13.5);
    // EXIT, not OK, is the dialog's default button.
    exit->setDefault(true);
    connect(exit, &QPushButton::clicked, this, [this] { closePanel(menu_.exitUtilities()); });
    utilityPanel_->hide();
}

void OptionsPrompt::runUtility() {
    // Stay remains in force when no row is selected (currentRow is -1) or the desktop switch
    // returns false, and the panel then stays open.
    UtilityOutcome outcome = UtilityOutcome::Stay;
    switch (utilityList_->currentRow()) {
    case LatestVersionEntry: {
        ui::SystemClipboard clipboard;
        outcome = confirmLatestVersionUpdate(station_, clipboard);
        break;
    }
    case DeleteTempFilesEntry:
        outcome = confirmDeleteTempFiles(station_);
        break;
    case DesktopModeEntry:
        // The switch rescales the main screen; the options screen closes
        // with "Utilities" as its last choice.
        if (ui::toggleDesktopMode(station_))
            outcome = UtilityOutcome::CloseOptions;
        break;
    default:
        break;
    }
    // menu_ is told before finish, because showOptionsMenu reads its choice as soon as exec
    // returns.
    if (outcome == UtilityOutcome::EndStation)
        menu_.endStation();
    if (outcome == UtilityOutcome::CloseOptions || outcome == UtilityOutcome::EndStation)
        finish();
    else if (outcome == UtilityOutcome::PanelDone)
        closePanel(menu_.exitUtilities());
}

void OptionsPrompt::confirmEntry() {
    // The OK button is disabled while a panel is open; this test also keeps any other call from
    // opening a second panel over the first.
    if (openPanel_)
        return;
    const MenuOutcome outcome = menu_.confirm(menuList_->currentRow());
    // keepSelection means the row stays as it is. The row is set first, so it also applies when a
    // panel opens, and closing takes precedence over opening.
    if (outcome.select != keepSelection)
        menuList_->setCurrentRow(outcome.select);
    if (outcome.close)
        finish();
    else if (outcome.panel != Panel::None)
        openPanel(outcome.panel);
}

// Fills the chosen panel afresh, then locks the menu and shows the panel. Each case that goes on
// must set both openPanel_ and focus, since both are dereferenced after the switch; None returns
// before anything is locked.
void OptionsPrompt::openPanel(Panel panel) {
    QWidget* focus = nullptr;
    switch (panel) {
    case Panel::Settings: {
        const SettingsForm form = menu_.openSettings();
        pathBox_->setText(form.path);
        // A combo box keeps its entries between openings, so without the clear a second opening
        // would list each section twice.
        sectionList_->clear();
        sectionList_->addItems(form.sections);
        sectionList_->setCurrentIndex(form.selected);
        settingsUser_->setText(form.currentUser);
        openPanel_ = settingsPanel_;
        focus = pathBox_;
        break;
    }
    case Panel::SignOn: {
        const SignOnForm form = menu_.openSignOn();
        userList_->clear();
        userList_->addItems(form.users);
        // With no users the index stays at -1, and signOn passes that on to menu_.
        userList_->setCurrentIndex(0);
        passwordBox_->clear();
        signOnUser_->setText(form.currentUser);
        openPanel_ = signOnPanel_;
        focus = userList_;
        break;
    }
    case Panel::Refresh:
        hostPathBox_->setText(station_.state.hostPath);
        openPanel_ = refreshPanel_;
        // Found by object name, so it must match the name given in buildRefreshPanel; otherwise
        // focus would be null at the end.
        focus = refreshPanel_->findChild<QPushButton*>(QStringLiteral("Command3"));
        break;
    case Panel::Utilities:
        utilityList_->setCurrentRow(LatestVersionEntry);
        openPanel_ = utilityPanel_;
        focus = utilityList_;
        break;
    case Panel::None:
        return;
    }
    // Disabling the focused list makes Qt move the focus by itself, so the panel's own focus is
    // set last.
    menuList_->setEnabled(false);
    menuOk_->setEnabled(false);
    openPanel_->show();
    focus->setFocus();
}

// Does nothing unless the outcome asks to close and a panel is open, so callers can pass on every
// outcome unchecked. Clearing openPanel_ lets confirmEntry work again.
void OptionsPrompt::closePanel(const PanelOutcome& outcome) {
    if (!outcome.closePanel || !openPanel_)
        return;
    openPanel_->hide();
    openPanel_ = nullptr;
    // The list must be enabled before setFocus below, as a disabled widget does not accept the
    // focus.
    menuList_->setEnabled(true);
    menuOk_->setEnabled(true);
    if (outcome.select != keepSelection)
        menuList_->setCurrentRow(outcome.select);
    menuList_->setFocus();
}

// The user is passed as an index, which matches the order of form.users loaded by openPanel. The
// password is cleared only when the panel closes; otherwise it stays in the box.
void OptionsPrompt::signOn() {
    const PanelOutcome outcome = menu_.signOn(userList_->currentIndex(), passwordBox_->text());
    if (outcome.closePanel)
        passwordBox_->clear();
    closePanel(outcome);
}

// Loading many users takes a while: the progress shows once it runs longer
// than a moment, and the screen keeps drawing meanwhile.
void OptionsPrompt::refresh() {
    std::unique_ptr<QProgressDialog> progress;
    auto report = [&](int done, int total) {
        // With a maximum of 0 Qt would show a busy bar without progress, so such reports are
        // skipped. The window is created by the first report with a positive total.
        if (total <= 0)
            return;
        if (!progress) {
            // The null cancel text leaves out the Cancel button, and report returns nothing to
            // menu_, so progress cannot stop the refresh.
            progress =
                std::make_unique<QProgressDialog>(QStringLiteral("Retrieve User Info"), QString(),
                                                  0, total, this, ui::fixedDialogFlags);
            progress->setWindowTitle(QStringLiteral("Host: ") + station_.state.hostPath);
            progress->setWindowModality(Qt::WindowModal);
            progress->setMinimumDuration(200);
        }
        // The maximum is set on every report because the total may differ from the one the window
        // was created with.
        progress->setMaximum(total);
        progress->setValue(done);
        // Once visible, a window-modal progress dialog handles events inside setValue. Until then
        // this call keeps the screen drawing, holding back user input so no click interrupts the
        // load.
        if (!progress->isVisible())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // The panel's buttons wait while the files load.
    refreshPanel_->setEnabled(false);
    const PanelOutcome outcome = menu_.refresh(report);
    // The progress window goes before closePanel returns the focus to the menu. The panel is
    // enabled again whatever the outcome, so it is usable if it stays open or is opened later.
    progress.reset();
    refreshPanel_->setEnabled(true);
    closePanel(outcome);
}

} // namespace tarvo::options
