#pragma once

#include "station/prompt.h"

#include <QList>
#include <QQueue>
#include <QStringList>

namespace tarvo::testing {

// One screen the station opened, with every word it showed.
struct PromptRecord {
    QString kind; // "message", "okCancel", "choose", "keypad", "messageBox"
    QString title;
    QString text;        // the keypad: its caption
    QString detail;      // the message's second line
    QString screen;      // list prompts: "exceptionPrompt", "orderPrompt"
    QStringList entries; // list prompts
    int preselect = -1;  // list prompts
    MessageIcon icon = MessageIcon::None;
    MessageTone tone = MessageTone::Notice; // messages
};

// Plays back queued answers and records every prompt. With no answer
// queued a prompt takes its default: OK, the preselected entry, the keypad
// escaped.
class ScriptedPrompt : public Prompt {
public:
    QQueue<Answer> okCancelAnswers;
    // The entry's index; a negative one closes the list with none chosen.
    QQueue<int> choiceAnswers;
    // What "OK" returns, or "ESC" for the keypad's escape key.
    QQueue<QString> keypadAnswers;
    QQueue<Answer> messageBoxAnswers;
    // The finalize screen plays these: "bundles" and "location" (the keypad
    // answers come from keypadAnswers), "store" (the panel's OK), then
    // "complete" or "continue", which closes it. Without one it continues.
    QQueue<QString> finalActions;
    QList<PromptRecord> records;

    void message(const QString& text, const QString& title, const QString& detail,
                 MessageTone tone) override;
    Answer okCancel(const QString& text, const QString& title) override;
    std::optional<int> choose(const ChoiceRequest& request) override;
    KeypadEntry keypad(const QString& caption) override;
    Answer messageBox(const QString& text, const QString& title, MessageIcon icon,
                      MessageButtons buttons) override;
    FinalAnswer finalPrompt(FinalizeScreen& screen) override;

    // The titles and texts shown, one "title|text" line per prompt.
    QStringList transcript() const;
};

} // namespace tarvo::testing
