#include "scripted_prompt.h"

namespace tarvo::testing {

void ScriptedPrompt::message(const QString& text, const QString& title, const QString& detail) {
    records.append({"message", title, text, detail, {}, {}, -1, MessageIcon::None});
}

int ScriptedPrompt::okCancel(const QString& text, const QString& title) {
    records.append({"okCancel", title, text, {}, {}, {}, -1, MessageIcon::None});
    return okCancelAnswers.isEmpty() ? 1 : okCancelAnswers.dequeue();
}

int ScriptedPrompt::choose(const ChoiceRequest& request) {
    records.append({"choose", request.title, request.text, {}, request.screen, request.entries,
                    request.preselect, MessageIcon::None});
    return choiceAnswers.isEmpty() ? request.preselect : choiceAnswers.dequeue();
}

QString ScriptedPrompt::keypad() {
    records.append({"keypad", "Quick Keyboard", {}, {}, {}, {}, -1, MessageIcon::None});
    return keypadAnswers.isEmpty() ? QStringLiteral("ESC") : keypadAnswers.dequeue();
}

int ScriptedPrompt::messageBox(const QString& text, const QString& title, MessageIcon icon,
                               MessageButtons) {
    records.append({"messageBox", title, text, {}, {}, {}, -1, icon});
    return messageBoxAnswers.isEmpty() ? 1 : messageBoxAnswers.dequeue();
}

QStringList ScriptedPrompt::transcript() const {
    QStringList lines;
    for (const auto& r : records)
        lines << r.title + u'|' + r.text;
    return lines;
}

} // namespace tarvo::testing
