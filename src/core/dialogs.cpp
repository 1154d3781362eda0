/*
 * Opens each screen through the prompt interface and logs all but the keypad with the current step
 * and order. Answers are stored in the shared StationState as well as returned, so each new answer
 * replaces the previous one in its field.
 */
#include "core/dialogs.h"

#include "core/station_log.h"

namespace tarvo {

namespace {

// Every screen shown to the picker, with the step it came from and the
// answer; never what was typed on the keypad (it may be a password).
void logShown(const StationState& state, const QString& kind, const QString& title,
              const QString& text, const QString& answer = {}) {
    // Empty when no step is active on this thread; the entry then goes under "screen".
    const QString step = log::Step::current();
    log::event(
        log::prompt(), step.isEmpty() ? QStringLiteral("screen") : step,
        QStringLiteral("%1 \"%2\": %3%4")
            .arg(kind, title, text, answer.isEmpty() ? QString() : QStringLiteral(" -> ") + answer),
        log::OrderRef::of(state));
}

} // namespace

void Dialogs::showMessage(const QString& message, const QString& title, const QString& detail) {
    logShown(state_, QStringLiteral("message"), title,
             detail.isEmpty() ? message : message + u' ' + detail);
    prompt_.message(message, title, detail);
}

int Dialogs::askOkCancel(const QString& message, const QString& title) {
    // Any answer other than 1 counts as Cancel, so callers get 1 or 2.
    state_.messageResult = prompt_.okCancel(message, title) == 1 ? 1 : 2;
    logShown(state_, QStringLiteral("question"), title, message,
             state_.messageResult == 1 ? QStringLiteral("OK") : QStringLiteral("Cancel"));
    return state_.messageResult;
}

void Dialogs::myMess(const QString& text) {
    logShown(state_, QStringLiteral("message"), QStringLiteral("Message"), text);
    prompt_.message(text, QStringLiteral("Message"), {});
}

int Dialogs::choose(const ChoiceRequest& request) {
    state_.promptChoice = prompt_.choose(request);
    // Logged after the answer so the entry can name it; an answer without a matching entry is
    // logged as its number.
    logShown(state_, QStringLiteral("choice"), request.title, request.text,
             request.entries.value(state_.promptChoice, QString::number(state_.promptChoice)));
    return state_.promptChoice;
}

QString Dialogs::keypad() {
    state_.keypadResult.clear();
    state_.keypadResult = prompt_.keypad();
    return state_.keypadResult;
}

int Dialogs::messageBox(const QString& text, const QString& title, MessageIcon icon,
                        MessageButtons buttons) {
    // Logged before the box opens, so this entry carries no answer.
    logShown(state_, QStringLiteral("message box"), title, text);
    state_.messageResult = prompt_.messageBox(text, title, icon, buttons);
    return state_.messageResult;
}

void Dialogs::failureBox(const Failure& failure, const QString& title) {
    // Going through messageBox logs the failure and also overwrites messageResult.
    messageBox(failure.text(), title, MessageIcon::Critical);
}

} // namespace tarvo
