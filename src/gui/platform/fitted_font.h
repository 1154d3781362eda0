#pragma once

class QWidget;

namespace tarvo::ui {

// Captions whose length the screen's design does not know (the manual
// confirm button's, a customer's name or tax line, a list's entries) keep
// their control's full font size where they fit, and take the largest
// smaller size at which every line fits otherwise: a picker never sees a
// cut word.
//
// keepTextsWhole marks the control and takes its present font size as the
// full one; fitTexts sets the size for the control's present texts (a
// label's or button's text, a list's entries). The screen scaling scales
// the full size with the font and fits again.
void keepTextsWhole(QWidget* control);
bool keepsTextsWhole(const QWidget* control);
void scaleFullSize(QWidget* control, double ratio);
void fitTexts(QWidget* control);

} // namespace tarvo::ui
