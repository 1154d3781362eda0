#pragma once

#include "station/prompt.h"

#include <QTextStream>

namespace tarvo::provision {

// Answers the station's questions without a screen: every text goes to
// stderr, questions take OK, list prompts their preselected entry and the
// keypad is escaped.
class ConsolePrompt : public Prompt {
public:
    void message(const QString& text, const QString& title, const QString& detail,
                 MessageTone tone) override;
    Answer okCancel(const QString& text, const QString& title) override;
    std::optional<int> choose(const ChoiceRequest& request) override;
    KeypadEntry keypad(const QString& caption) override;
    Answer messageBox(const QString& text, const QString& title, MessageIcon icon,
                      MessageButtons buttons) override;
    // Provisioning never finalizes an order.
    FinalAnswer finalPrompt(FinalizeScreen&) override { return FinalAnswer::ContinueProcessing; }

    // How many texts were shown.
    int shown = 0;

private:
    void print(const QString& title, const QString& text);
};

} // namespace tarvo::provision
