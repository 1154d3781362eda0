#pragma once

#include "core/failure.h"
#include "core/prompt.h"
#include "core/station_state.h"
#include "core/text.h"

namespace tarvo {

// The shared dialog helpers. Each opens a screen through the prompt interface
// and leaves the answer in the StationState field that the screen fills.
class Dialogs {
public:
    Dialogs(StationState& state, Prompt& prompt) : state_(state), prompt_(prompt) {}

    void showMessage(const QString& message, const QString& title, const QString& detail = {});
    int askOkCancel(const QString& message, const QString& title);
    void myMess(const QString& text);
    int choose(const ChoiceRequest& request);
    QString keypad();
    int messageBox(const QString& text, const QString& title, MessageIcon icon = MessageIcon::None,
                   MessageButtons buttons = MessageButtons::Ok);
    // The standard box for a failed operation: "number description".
    void failureBox(const Failure& failure, const QString& title);

    Prompt& prompt() { return prompt_; }

private:
    StationState& state_;
    Prompt& prompt_;
};

} // namespace tarvo
