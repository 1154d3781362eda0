/*
 * Answers the station's prompts at once from values set beforehand, and logs each one. Every
 * prompt method goes through record before it answers, and count, showed and reportedFailures
 * search the list that builds up there until clear is called. Keypad answers are used up one by
 * one, while the other settings stay in force until changed.
 */
#include "fleet/picker_prompt.h"

#include <QTextStream>

namespace tarvo::fleet {

void PickerPrompt::record(const QString& kind, const QString& title, const QString& text) {
    shown.append({kind, title, text});
    if (verbose) {
        // Flattened on a copy, so that the stored text keeps its line breaks for later searches.
        QString flat = text;
        flat.replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
        QTextStream(stderr) << "  [" << kind << "] " << title << ": " << flat << Qt::endl;
    }
}

int PickerPrompt::count(const QString& kind) const {
    return int(
        std::count_if(shown.begin(), shown.end(), [&](const Shown& s) { return s.kind == kind; }));
}

bool PickerPrompt::showed(const QString& kind, const QString& words) const {
    return std::any_of(shown.begin(), shown.end(), [&](const Shown& s) {
        return s.kind == kind && (s.text.contains(words) || s.title.contains(words));
    });
}

QStringList PickerPrompt::reportedFailures() const {
    QStringList texts;
    for (const Shown& s : shown)
        if (s.kind == u"messageBox")
            texts << s.title + QStringLiteral(": ") +
                         QString(s.text).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return texts;
}

void PickerPrompt::message(const QString& text, const QString& title, const QString& detail,
                           MessageTone) {
    record(QStringLiteral("message"), title, detail.isEmpty() ? text : text + u' ' + detail);
}

Answer PickerPrompt::okCancel(const QString& text, const QString& title) {
    record(QStringLiteral("okCancel"), title, text);
    return Answer::Ok;
}

std::optional<int> PickerPrompt::choose(const ChoiceRequest& request) {
    record(QStringLiteral("choose"), request.title, request.text);
    // value(0) gives an empty text for a request without entries, which then falls through to the
    // preselected answer.
    const QString first = request.entries.value(0);
    if (request.screen == u"orderPrompt") {
        if (answeringOrderPrompt)
            answeringOrderPrompt(orderPromptAnswer);
        // The enum values are the entry positions, so ClearOrder picks entry 2.
        return orderPromptAnswer;
    }
    if (first == u"Return Current Order" || first == u"Clear Current Order")
        return 0;
    if (first == u"Confirm Exception")
        return confirmException ? 0 : 1;
    if (first == u"Finalize Order" || first == u"Use This Location")
        return 0;
    // A manual override or a line filter is never asked for.
    return request.preselected();
}

KeypadEntry PickerPrompt::keypad(const QString& caption) {
    record(QStringLiteral("keypad"), QStringLiteral("Quick Keyboard"), caption);
    // Dequeuing needs a non-empty queue; with no answer left the prompt behaves as if escape was
    // pressed.
    return keypadAnswers.isEmpty() ? std::nullopt : keypadAnswers.dequeue();
}

Answer PickerPrompt::messageBox(const QString& text, const QString& title, MessageIcon icon,
                                MessageButtons) {
    record(QStringLiteral("messageBox"), title, text);
    if (alerted && (icon == MessageIcon::Warning || icon == MessageIcon::Critical))
        alerted(title, QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    return Answer::Ok;
}

FinalAnswer PickerPrompt::finalPrompt(FinalizeScreen& screen) {
    record(QStringLiteral("finalPrompt"), QStringLiteral("Tarvo: Finalize Order"),
           screen.statusText());
    // Answers left from a scan would otherwise be taken as the bundle count. The queue is first
    // in, first out, so bundles must go in before the location, matching the calls below.
    keypadAnswers.clear();
    keypadAnswers << bundles << location;
    screen.enterTotalBundles();
    screen.enterOrderLocation();
    screen.storeBundlesAndLocation();
    // An entry that was not asked for must not answer the next scan's keypad.
    keypadAnswers.clear();
    return FinalAnswer::OrderComplete;
}

} // namespace tarvo::fleet
