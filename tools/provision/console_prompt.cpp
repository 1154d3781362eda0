#include "provision/console_prompt.h"

namespace tarvo::provision {

void ConsolePrompt::print(const QString& title, const QString& text) {
    ++shown;
    QString flat = text;
    flat.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    QTextStream(stderr) << title << ": " << flat << Qt::endl;
}

void ConsolePrompt::message(const QString& text, const QString& title, const QString& detail) {
    print(title, detail.isEmpty() ? text : text + u' ' + detail);
}

int ConsolePrompt::okCancel(const QString& text, const QString& title) {
    print(title, text);
    return 1;
}

int ConsolePrompt::choose(const ChoiceRequest& request) {
    print(request.title, request.text);
    return request.preselect;
}

QString ConsolePrompt::keypad() {
    return QStringLiteral("ESC");
}

int ConsolePrompt::messageBox(const QString& text, const QString& title, MessageIcon,
                              MessageButtons) {
    print(title, text);
    return 1;
}

} // namespace tarvo::provision
