#include "gui/platform/fitted_font.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QStyleOptionButton>

#include <algorithm>

namespace tarvo::ui {

namespace {

const char* const fullPointsProperty = "tarvoFullPoints";

// The texts a control shows and the width they have.
struct Room {
    QStringList texts;
    int width = 0;
};

Room roomOf(QWidget* control) {
    Room room;
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        room.texts = {button->text()};
        room.width =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        room.texts = QString(label->text()).remove(u'\r').split(u'\n');
        room.width = label->contentsRect().width() - 2 * label->margin();
    } else if (auto* list = qobject_cast<QListWidget*>(control)) {
        for (int row = 0; row < list->count(); ++row)
            room.texts << list->item(row)->text();
        // Room for the scroll bar and the item's own margins.
        room.width = list->width() - 2 * list->frameWidth() -
                     list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 4;
    }
    return room;
}

bool fits(const QFont& font, const Room& room) {
    const QFontMetrics metrics(font);
    return std::all_of(room.texts.begin(), room.texts.end(), [&](const QString& text) {
        return metrics.horizontalAdvance(text) <= room.width;
    });
}

} // namespace

void keepTextsWhole(QWidget* control) {
    control->setProperty(fullPointsProperty, control->font().pointSizeF());
    fitTexts(control);
}

bool keepsTextsWhole(const QWidget* control) {
    return control->property(fullPointsProperty).isValid();
}

void scaleFullSize(QWidget* control, double ratio) {
    control->setProperty(fullPointsProperty,
                         control->property(fullPointsProperty).toDouble() * ratio);
}

void fitTexts(QWidget* control) {
    const double full = control->property(fullPointsProperty).toDouble();
    if (full <= 0)
        return;
    const Room room = roomOf(control);
    QFont font = control->font();
    double points = full;
    // Quarter points down to a size no smaller than half the full one.
    for (font.setPointSizeF(points); points > full / 2 && !fits(font, room);
         font.setPointSizeF(points))
        points -= 0.25;
    if (font != control->font())
        control->setFont(font);
}

} // namespace tarvo::ui
