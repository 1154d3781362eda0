#pragma once

#include "core/failure.h"
#include "core/text.h"
#include "station/prompt.h"
#include "station/station_state.h"

namespace tarvo {

// The shared dialog helpers. Each opens a screen through the prompt interface
// and returns the answer, which it also records in the StationState field
// that the screen fills.
class Dialogs {
public:
    Dialogs(StationState& state, Prompt& prompt) : state_(state), prompt_(prompt) {}

    void showMessage(const QString& message, const QString& title, const QString& detail = {},
                     MessageTone tone = MessageTone::Notice);
    // The OK/Cancel question.
    Answer ask(const QString& message, const QString& title);
    void myMess(const QString& text, MessageTone tone = MessageTone::Notice);
    // A list prompt: the chosen entry's index, nothing when none is chosen.
    std::optional<int> chooseEntry(const ChoiceRequest& request);
    // The keypad, captioned with what it asks for.
    KeypadEntry readKeypad(const QString& caption);
    Answer showBox(const QString& text, const QString& title, MessageIcon icon = MessageIcon::None,
                   MessageButtons buttons = MessageButtons::Ok);
    // The standard box for a failed operation: "number description".
    void failureBox(const Failure& failure, const QString& title);

    Prompt& prompt() { return prompt_; }

private:
    StationState& state_;
    Prompt& prompt_;
};

} // namespace tarvo
