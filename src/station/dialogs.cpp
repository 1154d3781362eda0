#include "station/dialogs.h"

#include "core/station_log.h"

namespace tarvo {

namespace {

// Every screen shown to the picker, with the step it came from and the
// answer; never what was typed on the keypad (it may be a password).
void logShown(const StationState& state, const QString& kind, const QString& title,
              const QString& text, const QString& answer = {}) {
    const QString step = log::Step::current();
    log::event(
        log::prompt(), step.isEmpty() ? QStringLiteral("screen") : step,
        QStringLiteral("%1 \"%2\": %3%4")
            .arg(kind, title, text, answer.isEmpty() ? QString() : QStringLiteral(" -> ") + answer),
        log::orderOf(state));
}

// The state keeps the last answer as numbers: 1 OK, 2 Cancel.
int answerNumber(Answer answer) {
    return answer == Answer::Ok ? 1 : 2;
}

// The caption of the keypad's escape key, which the state keeps for an
// escaped keypad.
const QString escapeKey = QStringLiteral("ESC");

} // namespace

void Dialogs::showMessage(const QString& message, const QString& title, const QString& detail,
                          MessageTone tone) {
    logShown(state_, QStringLiteral("message"), title,
             detail.isEmpty() ? message : message + u' ' + detail);
    prompt_.message(message, title, detail, tone);
}

Answer Dialogs::ask(const QString& message, const QString& title) {
    const Answer answer = prompt_.okCancel(message, title);
    state_.messageResult = answerNumber(answer);
    logShown(state_, QStringLiteral("question"), title, message,
             answer == Answer::Ok ? QStringLiteral("OK") : QStringLiteral("Cancel"));
    return answer;
}

void Dialogs::myMess(const QString& text, MessageTone tone) {
    logShown(state_, QStringLiteral("message"), QStringLiteral("Message"), text);
    prompt_.message(text, QStringLiteral("Message"), {}, tone);
}

std::optional<int> Dialogs::chooseEntry(const ChoiceRequest& request) {
    const std::optional<int> chosen = prompt_.choose(request);
    state_.promptChoice = chosen.value_or(-1);
    logShown(state_, QStringLiteral("choice"), request.title, request.text,
             request.entries.value(state_.promptChoice, QString::number(state_.promptChoice)));
    return chosen;
}

KeypadEntry Dialogs::readKeypad(const QString& caption) {
    state_.keypadResult.clear();
    KeypadEntry typed = prompt_.keypad(caption);
    state_.keypadResult = typed.value_or(escapeKey);
    return typed;
}

Answer Dialogs::showBox(const QString& text, const QString& title, MessageIcon icon,
                        MessageButtons buttons) {
    logShown(state_, QStringLiteral("message box"), title, text);
    const Answer answer = prompt_.messageBox(text, title, icon, buttons);
    state_.messageResult = answerNumber(answer);
    return answer;
}

void Dialogs::failureBox(const Failure& failure, const QString& title) {
    showBox(failure.text(), title, MessageIcon::Critical);
}

} // namespace tarvo
