#include "core/dialogs.h"

namespace tarvo {

void Dialogs::showMessage(const QString& message, const QString& title, const QString& detail) {
    prompt_.message(message, title, detail);
}

int Dialogs::askOkCancel(const QString& message, const QString& title) {
    state_.messageResult = prompt_.okCancel(message, title) == 1 ? 1 : 2;
    return state_.messageResult;
}

void Dialogs::myMess(const QString& text) {
    prompt_.message(text, QStringLiteral("Message"), {});
}

int Dialogs::choose(const ChoiceRequest& request) {
    state_.promptChoice = prompt_.choose(request);
    return state_.promptChoice;
}

QString Dialogs::keypad() {
    state_.keypadResult.clear();
    state_.keypadResult = prompt_.keypad();
    return state_.keypadResult;
}

int Dialogs::messageBox(const QString& text, const QString& title, MessageIcon icon,
                        MessageButtons buttons) {
    state_.messageResult = prompt_.messageBox(text, title, icon, buttons);
    return state_.messageResult;
}

void Dialogs::failureBox(const Failure& failure, const QString& title) {
    messageBox(failure.text(), title, MessageIcon::Critical);
}

QString escapeAmpersands(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (c == u'&')
            result += QStringLiteral("&&");
        else
            result += c;
    }
    return result;
}

QString trimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && text[first] == u' ')
        ++first;
    while (end > first && text[end - 1] == u' ')
        --end;
    return text.sliced(first, end - first);
}

QVariant blankIfNull(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return QStringLiteral(" ");
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return QStringLiteral(" ");
    return value;
}

} // namespace tarvo
