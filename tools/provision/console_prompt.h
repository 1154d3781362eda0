#pragma once

#include "core/prompt.h"

#include <QTextStream>

namespace tarvo::provision {

// Answers the station's questions without a screen: every text goes to
// stderr, questions take OK, list prompts their preselected entry and the
// keypad "ESC".
class ConsolePrompt : public Prompt {
public:
    void message(const QString& text, const QString& title, const QString& detail) override;
    int okCancel(const QString& text, const QString& title) override;
    int choose(const ChoiceRequest& request) override;
    QString keypad() override;
    int messageBox(const QString& text, const QString& title, MessageIcon icon,
                   MessageButtons buttons) override;
    // Provisioning never finalizes an order.
    int finalPrompt(FinalizeScreen&) override { return 2; }

    // How many texts were shown.
    int shown = 0;

private:
    void print(const QString& title, const QString& text);
};

} // namespace tarvo::provision
