#include "support/scripted_prompt.h"

namespace tarvo::testing {

void ScriptedPrompt::message(const QString& text, const QString& title, const QString& detail) {
    records.append({"message", title, text, detail, {}, {}, -1, MessageIcon::None});
}

int ScriptedPrompt::okCancel(const QString& text, const QString& title) {
    records.append({"okCancel", title, text, {}, {}, {}, -1, MessageIcon::None});
    return okCancelAnswers.isEmpty() ? 1 : okCancelAnswers.dequeue();
}

int ScriptedPrompt::choose(const ChoiceRequest& request) {
    records.append({"choose",
                    request.title,
                    request.text,
                    {},
                    request.screen,
                    request.entries,
                    request.preselect,
                    MessageIcon::None});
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

int ScriptedPrompt::finalPrompt(FinalizeScreen& screen) {
    records.append({"finalPrompt",
                    "Tarvo: Finalize Order",
                    screen.statusText() + "\n" + screen.bundleText(),
                    {},
                    "finalPrompt",
                    {},
                    0,
                    MessageIcon::None});
    while (!finalActions.isEmpty()) {
        const QString action = finalActions.dequeue();
        if (action == "bundles")
            screen.enterTotalBundles();
        else if (action == "location")
            screen.enterOrderLocation();
        else if (action == "store")
            screen.storeBundlesAndLocation();
        else if (action == "complete")
            return 1;
        else
            return 2;
    }
    return 2;
}

QStringList ScriptedPrompt::transcript() const {
    QStringList lines;
    for (const auto& r : records)
        lines << r.title + u'|' + r.text;
    return lines;
}

} // namespace tarvo::testing
