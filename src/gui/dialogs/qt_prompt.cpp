/*
 * Answers each prompt with a dialog built on the stack over parent_, run by exec() and then asked
 * for its result. A call therefore returns only after the dialog has ended, though events are
 * still handled meanwhile. The station's own dialogs carry their answer in a member, so the code
 * that exec() returns matters for the plain message box alone.
 */
#include "gui/dialogs/qt_prompt.h"

#include "gui/dialogs/final_prompt.h"
#include "gui/dialogs/line_dialogs.h"
#include "gui/dialogs/station_dialogs.h"

#include <QMessageBox>

namespace tarvo::ui {

namespace {

// The list screens give the selected row, -1 when none is selected.
std::optional<int> chosenRow(int row) {
    // Row 0 is a real choice, so only negative rows become empty.
    return row < 0 ? std::nullopt : std::optional<int>(row);
}

} // namespace

void QtPrompt::message(const QString& text, const QString& title, const QString& detail,
                       MessageTone tone) {
    TarvoMsg dialog(parent_, text, title, detail, tone);
    dialog.exec();
}

Answer QtPrompt::okCancel(const QString& text, const QString& title) {
    FrmMess dialog(parent_, text, title);
    dialog.exec();
    return dialog.answer();
}

// The screen name picks the dialog. The sort and reset screens have fixed titles and ignore
// request.title; a name that matches none of the three gets the exception layout.
std::optional<int> QtPrompt::choose(const ChoiceRequest& request) {
    if (request.screen == u"sortPrompt") {
        SortPrompt dialog(parent_, request.text, request.entries, request.preselect);
        dialog.exec();
        return chosenRow(dialog.choice());
    }
    if (request.screen == u"resetPrompt") {
        ResetPrompt dialog(parent_, request.text, request.entries, request.preselect);
        dialog.exec();
        return chosenRow(dialog.choice());
    }
    const auto kind =
        request.screen == u"orderPrompt" ? ListPrompt::Kind::Order : ListPrompt::Kind::Exception;
    ListPrompt dialog(parent_, kind, request.title, request.text, request.entries,
                      request.preselect);
    dialog.exec();
    return chosenRow(dialog.choice());
}

KeypadEntry QtPrompt::keypad(const QString& caption) {
    KeypadDialog dialog(parent_, caption);
    dialog.exec();
    return dialog.result();
}

Answer QtPrompt::messageBox(const QString& text, const QString& title, MessageIcon icon,
                            MessageButtons buttons) {
    QMessageBox box(parent_);
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageIcon::None:
        break;
    }
    if (buttons == MessageButtons::OkCancel)
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    else
        box.setStandardButtons(QMessageBox::Ok);
    // Comes after setStandardButtons(), because it can size only the buttons the box already
    // holds.
    fitToStation(box);
    // Qt takes Cancel as the escape button, so closing an OK/Cancel box counts as Cancel; with OK
    // alone the answer is Ok.
    return box.exec() == QMessageBox::Cancel ? Answer::Cancel : Answer::Ok;
}

FinalAnswer QtPrompt::finalPrompt(FinalizeScreen& screen) {
    FinalPrompt dialog(parent_, screen);
    dialog.exec();
    return dialog.choice();
}

} // namespace tarvo::ui
