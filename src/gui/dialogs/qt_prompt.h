/*
 * Declares the Prompt implementation that shows Qt dialogs, with the parent widget as its only
 * state.
 */
#pragma once

#include "station/prompt.h"

#include <QPointer>
#include <QWidget>

namespace tarvo::ui {

// The prompt interface answered by the real modal screens.
class QtPrompt : public Prompt {
public:
    void setParent(QWidget* parent) { parent_ = parent; }

    void message(const QString& text, const QString& title, const QString& detail,
                 MessageTone tone) override;
    Answer okCancel(const QString& text, const QString& title) override;
    // Empty when OK was pressed with no entry selected.
    std::optional<int> choose(const ChoiceRequest& request) override;
    KeypadEntry keypad(const QString& caption) override;
    Answer messageBox(const QString& text, const QString& title, MessageIcon icon,
                      MessageButtons buttons) override;
    FinalAnswer finalPrompt(FinalizeScreen& screen) override;

private:
    // Becomes null when the widget is destroyed, so a later prompt opens without a parent instead
    // of using a dangling pointer.
    QPointer<QWidget> parent_;
};

} // namespace tarvo::ui
