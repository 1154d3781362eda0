/*
 * Each prompt first appends its record and then returns at once with the next answer from its own
 * queue, or with a default when that queue is empty. The records therefore stand in the order the
 * prompts were opened. finalPrompt also calls back into the screen it is given, so prompts opened
 * by those calls are recorded after it.
 */
#include "support/scripted_prompt.h"

namespace tarvo::testing {

void ScriptedPrompt::message(const QString& text, const QString& title, const QString& detail,
                             MessageTone tone) {
    // The record is filled by position, title before text although the parameters come the other
    // way round; a change to the order of PromptRecord's fields must be followed in every append
    // here.
    records.append({"message", title, text, detail, {}, {}, -1, MessageIcon::None, tone});
}

Answer ScriptedPrompt::okCancel(const QString& text, const QString& title) {
    records.append({"okCancel", title, text, {}, {}, {}, -1, MessageIcon::None});
    return okCancelAnswers.isEmpty() ? Answer::Ok : okCancelAnswers.dequeue();
}

std::optional<int> ScriptedPrompt::choose(const ChoiceRequest& request) {
    records.append({"choose",
                    request.title,
                    request.text,
                    {},
                    request.screen,
                    request.entries,
                    request.preselect,
                    MessageIcon::None});
    if (choiceAnswers.isEmpty())
        return request.preselected();
    // Index 0 is the first entry, so only a negative number can mean that none was chosen.
    const int chosen = choiceAnswers.dequeue();
    return chosen < 0 ? std::nullopt : std::optional<int>(chosen);
}

KeypadEntry ScriptedPrompt::keypad(const QString& caption) {
    records.append({"keypad", "Quick Keyboard", caption, {}, {}, {}, -1, MessageIcon::None});
    if (keypadAnswers.isEmpty())
        return std::nullopt;
    QString typed = keypadAnswers.dequeue();
    // The word ESC is reserved and cannot be played as typed text; an empty string is returned as
    // an entry, not as an escape.
    if (typed == u"ESC")
        return std::nullopt;
    return typed;
}

Answer ScriptedPrompt::messageBox(const QString& text, const QString& title, MessageIcon icon,
                                  MessageButtons) {
    // The buttons are neither recorded nor compared with the queued answer.
    records.append({"messageBox", title, text, {}, {}, {}, -1, icon});
    return messageBoxAnswers.isEmpty() ? Answer::Ok : messageBoxAnswers.dequeue();
}

FinalAnswer ScriptedPrompt::finalPrompt(FinalizeScreen& screen) {
    // The texts are read before the actions run, so the record shows the screen as it opened.
    records.append({"finalPrompt",
                    "Tarvo: Finalize Order",
                    screen.statusText() + "\n" + screen.bundleText(),
                    {},
                    "finalPrompt",
                    {},
                    0,
                    MessageIcon::None});
    // Actions queued after "complete" or "continue" stay for the next finalize screen. Any word
    // not matched below counts as "continue".
    while (!finalActions.isEmpty()) {
        const QString action = finalActions.dequeue();
        if (action == "bundles")
            screen.enterTotalBundles();
        else if (action == "location")
            screen.enterOrderLocation();
        else if (action == "store")
            screen.storeBundlesAndLocation();
        else if (action == "complete")
            return FinalAnswer::OrderComplete;
        else
            return FinalAnswer::ContinueProcessing;
    }
    return FinalAnswer::ContinueProcessing;
}

QStringList ScriptedPrompt::transcript() const {
    QStringList lines;
    for (const auto& r : records)
        lines << r.title + u'|' + r.text;
    return lines;
}

} // namespace tarvo::testing
