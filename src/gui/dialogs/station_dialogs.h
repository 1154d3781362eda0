#pragma once

#include "station/prompt.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QMessageBox;
class QPushButton;

namespace tarvo::ui {

// A modal screen left only through its buttons: Esc and the window manager's
// close request do nothing unless the screen has a cancel button.
class StationDialog : public QDialog {
    Q_OBJECT
public:
    explicit StationDialog(QWidget* parent, const QString& name, const QString& title,
                           QRect geometry);

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    // Scales the screen to the display when it is first shown, once its
    // controls exist.
    void showEvent(QShowEvent* event) override;
    // Closes the screen through one of its buttons.
    void finish();
    // The button that Esc presses, if any.
    QPushButton* cancelButton = nullptr;

private:
    bool closing_ = false;
};

// The platform's message box as the station shows it: its text in the type
// of the station's message screens and scaled as every screen is, its
// buttons at least as large as those of the OK/Cancel question. Its icon,
// title, text and buttons stay as they are. Called once its buttons are set.
void fitToStation(QMessageBox& box);

// "TarvoMsg": the OK message on a pale yellow card, a refusal or failure on a
// red one, with an optional second line.
class TarvoMsg : public StationDialog {
    Q_OBJECT
public:
    TarvoMsg(QWidget* parent, const QString& message, const QString& title,
             const QString& detail = {}, MessageTone tone = MessageTone::Notice);
};

// "frmMess": the OK/Cancel question; closed otherwise it answers Cancel.
class FrmMess : public StationDialog {
    Q_OBJECT
public:
    FrmMess(QWidget* parent, const QString& message, const QString& title);
    Answer answer() const { return answer_; }

private:
    Answer answer_ = Answer::Cancel;
};

// "exceptionPrompt" and "orderPrompt": a list of entries with a status text
// and "OK", which returns the selected index (-1 when none is selected).
class ListPrompt : public StationDialog {
    Q_OBJECT
public:
    enum class Kind { Exception, Order };
    ListPrompt(QWidget* parent, Kind kind, const QString& title, const QString& text,
               const QStringList& entries, int preselect);
    int choice() const { return choice_; }

private:
    int choice_;
};

// "qKeyboard": digits arrive through the buttons or a keyboard's digit keys
// (Backspace takes the last one back); "OK" or Enter returns the field, "ESC"
// or Esc returns nothing. Its caption names what is asked.
class KeypadDialog : public StationDialog {
    Q_OBJECT
public:
    static constexpr int maxDigits = 10;
    explicit KeypadDialog(QWidget* parent, const QString& caption = {});
    const KeypadEntry& result() const { return result_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void press(int digit);
    QLineEdit* field_;
    QPushButton* ok_;
    KeypadEntry result_;
};

} // namespace tarvo::ui
