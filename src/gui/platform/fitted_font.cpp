#include "gui/platform/fitted_font.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QStyleOptionButton>

#include <algorithm>
#include <climits>
#include <utility>

namespace tarvo::ui {

namespace {

const char* const fullPointsProperty = "tarvoFullPoints";
const char* const floorPointsProperty = "tarvoFloorPoints";
const char* const captionProperty = "tarvoCaption";

// The windows whose fitting waits, each as often as it was asked to wait,
// and the controls waiting, in the order they were first asked for.
struct Deferred {
    QList<const QWidget*> windows;
    QList<QPointer<QWidget>> controls;
};
Deferred& deferred() {
    static Deferred waiting;
    return waiting;
}

// The texts a control shows and the room they have. A control that may
// wrap has the height for as many lines as it can hold.
struct Room {
    QStringList texts;
    int width = 0;
    int height = 0;
    bool wraps = false;
};

Room roomOf(QWidget* control) {
    Room room;
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = captionOf(button);
        const QRect contents =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        room.texts = {captionOf(button)};
        room.width = contents.width();
        room.height = contents.height();
        room.wraps = true;
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        room.texts = QString(label->text()).remove(u'\r').split(u'\n');
        room.width = label->contentsRect().width() - 2 * label->margin();
        room.height = label->contentsRect().height() - 2 * label->margin();
        room.wraps = room.texts.size() == 1;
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

// The caption on two lines, broken at the blank that leaves the shorter
// longest line; empty when it has no blank.
QString twoLines(const QString& caption, const QFontMetrics& metrics) {
    QString best;
    int narrowest = INT_MAX;
    for (qsizetype at = caption.indexOf(u' '); at > 0; at = caption.indexOf(u' ', at + 1)) {
        const int widest = std::max(metrics.horizontalAdvance(caption.left(at)),
                                    metrics.horizontalAdvance(caption.mid(at + 1)));
        if (widest < narrowest) {
            narrowest = widest;
            best = caption.left(at) + u'\n' + caption.mid(at + 1);
        }
    }
    return best;
}

// The texts on two lines at this size: what a button shows, or for a label
// whether its word wrap holds them; empty when they do not fit so.
QString wrappedFit(QWidget* control, const QFont& font, const Room& room) {
    if (!room.wraps || room.texts.isEmpty())
        return {};
    const QFontMetrics metrics(font);
    if (qobject_cast<QAbstractButton*>(control)) {
        const QString wrapped = twoLines(room.texts.first(), metrics);
        if (wrapped.isEmpty())
            return {};
        const QRect needs = metrics.boundingRect(QRect(0, 0, room.width, INT_MAX),
                                                 Qt::AlignCenter | Qt::TextShowMnemonic, wrapped);
        const bool fitsWide =
            std::max(metrics.horizontalAdvance(wrapped.section(u'\n', 0, 0)),
                     metrics.horizontalAdvance(wrapped.section(u'\n', 1))) <= room.width;
        return fitsWide && needs.height() <= room.height ? wrapped : QString();
    }
    const QRect needs =
        metrics.boundingRect(QRect(0, 0, room.width, INT_MAX), Qt::TextWordWrap, room.texts[0]);
    const QStringList words = room.texts[0].split(u' ');
    const bool whole = std::all_of(words.begin(), words.end(), [&](const QString& word) {
        return metrics.horizontalAdvance(word) <= room.width;
    });
    return whole && needs.height() <= room.height ? room.texts[0] : QString();
}

// Shows the texts on one line or on the two given.
void showLines(QWidget* control, const QString& wrapped) {
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        const QString shown = wrapped.isEmpty() ? captionOf(button) : wrapped;
        if (button->text() != shown)
            button->setText(shown);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setWordWrap(!wrapped.isEmpty());
    }
}

} // namespace

void keepTextsWhole(QWidget* control, double floorPoints) {
    control->setProperty(fullPointsProperty, control->font().pointSizeF());
    control->setProperty(floorPointsProperty, floorPoints);
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        setCaption(button, button->text());
    else
        fitTexts(control);
}

bool keepsTextsWhole(const QWidget* control) {
    return control->property(fullPointsProperty).isValid();
}

void scaleFullSize(QWidget* control, double ratio) {
    control->setProperty(fullPointsProperty,
                         control->property(fullPointsProperty).toDouble() * ratio);
    control->setProperty(floorPointsProperty,
                         control->property(floorPointsProperty).toDouble() * ratio);
}

double floorPoints(const QWidget* control) {
    return std::min(control->property(floorPointsProperty).toDouble(),
                    control->property(fullPointsProperty).toDouble());
}

DeferredFits::DeferredFits(const QWidget* window) : window_(window) {
    deferred().windows.append(window);
}

DeferredFits::~DeferredFits() {
    Deferred& waiting = deferred();
    waiting.windows.removeOne(window_);
    if (waiting.windows.contains(window_))
        return;
    QList<QPointer<QWidget>> fitNow;
    QList<QPointer<QWidget>> stillWaiting;
    for (const QPointer<QWidget>& control : std::exchange(waiting.controls, {}))
        if (control && waiting.windows.contains(control->window()))
            stillWaiting << control;
        else if (control && fit_)
            fitNow << control;
    waiting.controls = stillWaiting;
    for (const QPointer<QWidget>& control : fitNow)
        if (control)
            fitTexts(control);
}

void fitTexts(QWidget* control) {
    const double full = control->property(fullPointsProperty).toDouble();
    if (full <= 0)
        return;
    if (Deferred& waiting = deferred();
        !waiting.windows.isEmpty() && waiting.windows.contains(control->window())) {
        if (!waiting.controls.contains(control))
            waiting.controls << control;
        return;
    }
    const double floor = floorPoints(control);
    const Room room = roomOf(control);
    QFont font = control->font();
    QString wrapped;
    // Quarter points down to the floor: one line, else two.
    for (double points = full;; points -= 0.25) {
        font.setPointSizeF(std::max(points, floor));
        if (fits(font, room)) {
            wrapped.clear();
            break;
        }
        wrapped = wrappedFit(control, font, room);
        if (!wrapped.isEmpty() || points <= floor)
            break;
    }
    // At the floor a caption that fits no way is cut least on two lines.
    if (wrapped.isEmpty() && !fits(font, room) && qobject_cast<QAbstractButton*>(control))
        wrapped = twoLines(room.texts.value(0), QFontMetrics(font));
    showLines(control, wrapped);
    if (font != control->font())
        control->setFont(font);
}

void setCaption(QAbstractButton* button, const QString& caption) {
    button->setProperty(captionProperty, caption);
    button->setAccessibleName(caption);
    button->setText(caption);
    fitTexts(button);
}

QString captionOf(const QAbstractButton* button) {
    const QVariant caption = button->property(captionProperty);
    return caption.isValid() ? caption.toString() : button->text();
}

} // namespace tarvo::ui
