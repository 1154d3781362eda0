#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tarvo {

enum class MessageIcon { None, Information, Warning, Critical };
enum class MessageButtons { Ok, OkCancel };

// What an OK message tells the picker: a notice ("Order has been completed
// and returned to host"), or that the station refused what was asked or
// failed at it, which the message screen shows on a red card.
enum class MessageTone { Notice, Refusal };

// The button that closed a question or a message box.
enum class Answer { Ok, Cancel };

// The button that closed the finalize screen.
enum class FinalAnswer { OrderComplete, ContinueProcessing };

// What the keypad returns: the typed digits ("OK" with nothing typed gives
// the empty text), or nothing when the picker pressed "ESC".
using KeypadEntry = std::optional<QString>;

// A list prompt: the two-choice prompt "exceptionPrompt", the pending-order
// choice "orderPrompt", the line filter "sortPrompt" (text: its heading) or
// the line display choice "resetPrompt" (text: the section filter line and
// the category filter line, separated by CR LF). The screen name lets a test
// or a headless picker tell them apart.
struct ChoiceRequest {
    QString screen = QStringLiteral("exceptionPrompt");
    QString title;
    QString text; // the status text under the list
    QStringList entries;
    int preselect = 0; // -1: nothing selected

    // The entry a list closed at once would give.
    std::optional<int> preselected() const {
        return preselect < 0 ? std::nullopt : std::optional<int>(preselect);
    }
};

// What the finalize screen "finalPrompt" does on its buttons; the screen
// shows the texts and calls these.
class FinalizeScreen {
public:
    virtual ~FinalizeScreen() = default;
    virtual QString statusText() const = 0;
    virtual QString bundleText() const = 0;
    // The bundle and location values of the entry panel.
    virtual QString bundleValue() const = 0;
    virtual QString locationValue() const = 0;
    // "Total Bundles" and "Order Location": the keypad.
    virtual void enterTotalBundles() = 0;
    virtual void enterOrderLocation() = 0;
    // The panel's "OK": stores bundles and location with the order.
    virtual void storeBundlesAndLocation() = 0;
};

// The one way the station asks the picker anything. The Qt implementation
// opens the real modal screens; tests and headless stations play back answers.
class Prompt {
public:
    virtual ~Prompt() = default;

    // The OK message "TarvoMsg"; detail is its optional second, smaller line.
    virtual void message(const QString& text, const QString& title, const QString& detail,
                         MessageTone tone) = 0;
    // The OK/Cancel question "frmMess".
    virtual Answer okCancel(const QString& text, const QString& title) = 0;
    // A list prompt: the index of the chosen entry, nothing when none is chosen.
    virtual std::optional<int> choose(const ChoiceRequest& request) = 0;
    // The keypad "qKeyboard"; its caption names what is asked ("Order
    // Number", "Quantity (Ordered: 12)").
    virtual KeypadEntry keypad(const QString& caption) = 0;
    // The platform's standard message box.
    virtual Answer messageBox(const QString& text, const QString& title, MessageIcon icon,
                              MessageButtons buttons) = 0;
    // The finalize screen.
    virtual FinalAnswer finalPrompt(FinalizeScreen& screen) = 0;
};

} // namespace tarvo
