/*
 * Each text passes through print, which counts it, and the caller gets a fixed answer at once,
 * without waiting for input. The count outlives the calls, so whoever owns the prompt can tell
 * afterwards whether anything was said.
 */
#include "provision/console_prompt.h"

namespace tarvo::provision {

void ConsolePrompt::print(const QString& title, const QString& text) {
    ++shown;
    QString flat = text;
    // Only CR LF pairs become a space; a lone LF still breaks the line.
    flat.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    QTextStream(stderr) << title << ": " << flat << Qt::endl;
}

void ConsolePrompt::message(const QString& text, const QString& title, const QString& detail,
                            MessageTone) {
    print(title, detail.isEmpty() ? text : text + u' ' + detail);
}

Answer ConsolePrompt::okCancel(const QString& text, const QString& title) {
    print(title, text);
    return Answer::Ok;
}

std::optional<int> ConsolePrompt::choose(const ChoiceRequest& request) {
    print(request.title, request.text);
    return request.preselected();
}

// Nothing is printed or counted here, so a keypad request leaves no trace in `shown`.
KeypadEntry ConsolePrompt::keypad(const QString&) {
    return std::nullopt;
}

Answer ConsolePrompt::messageBox(const QString& text, const QString& title, MessageIcon,
                                 MessageButtons) {
    print(title, text);
    return Answer::Ok;
}

} // namespace tarvo::provision
