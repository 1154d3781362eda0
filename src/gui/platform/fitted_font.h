#pragma once

class QAbstractButton;
class QString;
class QWidget;

namespace tarvo::ui {

// Captions whose length the screen's design does not know (the manual
// confirm button's, a customer's name or tax line, a list's entries) keep
// their control's full font size where they fit. Otherwise a button's
// caption or a label's text goes onto two lines where the control has the
// height for them, and only then takes a smaller size, the largest at which
// it fits, but never below the floor: the smallest size the captions around
// it are legible at. A picker never sees a cut word nor a caption smaller
// than its neighbours.
//
// keepTextsWhole marks the control and takes its present font size as the
// full one, and floorPoints (in the same design points) as the floor;
// fitTexts sets the size and the lines for the control's present texts (a
// label's or button's text, a list's entries). The screen scaling scales
// the full size and the floor with the font and fits again.
void keepTextsWhole(QWidget* control, double floorPoints);
bool keepsTextsWhole(const QWidget* control);
void scaleFullSize(QWidget* control, double ratio);
void fitTexts(QWidget* control);
// The smallest size the control's texts may take, in points.
double floorPoints(const QWidget* control);

// While one is alive for a window, fitTexts notes the window's controls
// and fits each once, when the last one for it ends: a screen that is built
// at its design size and then scaled to the display measures its texts only
// at the size it shows them. The controls of other windows, dialogs shown
// meanwhile among them, are fitted at once.
class DeferredFits {
public:
    explicit DeferredFits(const QWidget* window);
    ~DeferredFits();
    DeferredFits(const DeferredFits&) = delete;
    DeferredFits& operator=(const DeferredFits&) = delete;
    // The window goes away unshown: its controls waiting are not fitted.
    void drop() { fit_ = false; }

private:
    const QWidget* window_;
    bool fit_ = true;
};

// A fitted button's caption, on one line whatever lines the button shows it
// on; it is also the button's accessible name. setCaption changes it and
// fits it.
void setCaption(QAbstractButton* button, const QString& caption);
QString captionOf(const QAbstractButton* button);

} // namespace tarvo::ui
