#include "gui/platform/screen_scaling.h"

#include "device/scaling.h"
#include "gui/platform/fitted_font.h"
#include "station/utilities.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTableView>

namespace tarvo::ui {

namespace {

const char* const scaledMark = "tarvoScaled";

QPointer<QWidget>& mainFormWidget() {
    static QPointer<QWidget> form;
    return form;
}

// Controls made of inner widgets of their own are scaled as one piece.
bool holdsControls(const QWidget* widget) {
    return !qobject_cast<const QAbstractScrollArea*>(widget) &&
           !qobject_cast<const QComboBox*>(widget) &&
           !qobject_cast<const QAbstractSpinBox*>(widget) &&
           !qobject_cast<const QLineEdit*>(widget) &&
           !qobject_cast<const QAbstractButton*>(widget) && !qobject_cast<const QLabel*>(widget);
}

// Every control on the form, those inside frames included; Qt's own inner
// widgets ("qt_" names) and other windows are not controls of the form.
void collectControls(QWidget* parent, QList<QWidget*>& controls) {
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow() || widget->objectName().startsWith(u"qt_"))
            continue;
        controls << widget;
        if (holdsControls(widget))
            collectControls(widget, controls);
    }
}

QFont scaledFont(QFont font, double ratio) {
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * ratio);
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * ratio)));
    return font;
}

int scaled(int value, double ratio) {
    return qRound(value * ratio);
}

// A heading that rounding leaves a pixel or two short of its column takes
// the next smaller size, by quarter points and by a tenth at most, rather
// than being cut.
void fitHeadings(QTableView* grid) {
    QHeaderView* heading = grid->horizontalHeader();
    if (!grid->model())
        return;
    const int margin = 2 * heading->style()->pixelMetric(QStyle::PM_HeaderMargin);
    QFont font = heading->font();
    const double full = font.pointSizeF();
    const auto fits = [&] {
        const QFontMetrics metrics(font);
        for (int column = 0; column < heading->count(); ++column) {
            const QString text = grid->model()->headerData(column, Qt::Horizontal).toString();
            if (metrics.horizontalAdvance(text) + margin > heading->sectionSize(column))
                return false;
        }
        return true;
    };
    while (full > 0 && !fits() && font.pointSizeF() - 0.25 >= full * 0.9)
        font.setPointSizeF(font.pointSizeF() - 0.25);
    if (font != heading->font())
        heading->setFont(font);
}

void scaleGrid(QTableView* grid, const QFont& headingFont, double ratio) {
    QHeaderView* heading = grid->horizontalHeader();
    QList<int> widths;
    for (int column = 0; column < heading->count(); ++column)
        widths << heading->sectionSize(column);
    // A new default size resizes every column, so the widths come after it.
    heading->setDefaultSectionSize(scaled(heading->defaultSectionSize(), ratio));
    // A grid that keeps its columns' design widths scales them itself, from
    // those widths rather than from what an earlier scaling left.
    if (!QMetaObject::invokeMethod(grid, "scaleColumns", Q_ARG(double, ratio)))
        for (int column = 0; column < widths.size(); ++column)
            heading->resizeSection(column, scaled(widths[column], ratio));
    heading->setFont(scaledFont(headingFont, ratio));
    fitHeadings(grid);
    // Rows grow with their font, so the text keeps fitting.
    QHeaderView* rows = grid->verticalHeader();
    rows->setDefaultSectionSize(scaled(rows->defaultSectionSize(), ratio));
}

// Moves, resizes and re-fonts every control by the ratios of the form's new
// inner size to its old one. Fonts are read before any is changed, so a
// control that inherits its font from a frame is scaled once, not twice.
void scaleControls(QWidget* form, QSize oldInner, QSize newInner) {
    if (oldInner.isEmpty() || newInner == oldInner)
        return;
    const double ratioX = double(newInner.width()) / oldInner.width();
    const double ratioY = double(newInner.height()) / oldInner.height();
    QList<QWidget*> controls;
    collectControls(form, controls);
    QList<QFont> fonts;
    QList<QFont> headingFonts; // a grid's heading font, which may follow the grid's
    for (QWidget* control : controls) {
        fonts << control->font();
        auto* grid = qobject_cast<QTableView*>(control);
        headingFonts << (grid ? grid->horizontalHeader()->font() : QFont());
    }
    for (qsizetype i = 0; i < controls.size(); ++i) {
        QWidget* control = controls[i];
        const QRect place = control->geometry();
        control->setGeometry(scaled(place.x(), ratioX), scaled(place.y(), ratioY),
                             scaled(place.width(), ratioX), scaled(place.height(), ratioY));
        control->setFont(scaledFont(fonts[i], ratioY));
        if (auto* grid = qobject_cast<QTableView*>(control))
            scaleGrid(grid, headingFonts[i], ratioY);
        if (keepsTextsWhole(control)) {
            scaleFullSize(control, ratioY);
            fitTexts(control);
        }
    }
}

QSizeF screenSize(const QWidget* form) {
    const QScreen* screen = form ? form->screen() : QGuiApplication::primaryScreen();
    return screen ? QSizeF(screen->availableSize()) : QSizeF();
}

// A screen stretched to the display would reach past its bottom edge at its
// design place: it moves to the top left of the usable area instead.
void keepOnScreen(QWidget* form) {
    const QScreen* screen = form->screen();
    if (!screen || !device::moduleResize().displayOverride.isEmpty())
        return;
    const QRect area = screen->availableGeometry();
    if (!area.contains(QRect(form->pos(), form->size())))
        form->move(area.topLeft());
}

} // namespace

QSize scaledDesignSize(QSize design) {
    const QSizeF ratios = device::moduleResize().ratios();
    return {scaled(design.width(), ratios.width()), scaled(design.height(), ratios.height())};
}

double scaledDesignPoints(double points) {
    return points * device::moduleResize().ratios().height();
}

QSizeF displaySize() {
    const auto& module = device::moduleResize();
    if (!module.displayOverride.isEmpty())
        return module.displayOverride;
    return screenSize(mainFormWidget());
}

void scaleForm(QWidget* form, bool isMainForm) {
    auto& module = device::moduleResize();
    if (isMainForm) {
        mainFormWidget() = form;
        const QSizeF display =
            module.displayOverride.isEmpty() ? screenSize(form) : module.displayOverride;
        module.takeMainForm(form->objectName(), form->size(), display);
    }
    form->setProperty(scaledMark, true);
    const QSize oldInner = form->size();
    form->resize(module.formSize(form->objectName(), oldInner).toSize());
    scaleControls(form, oldInner, form->size());
    keepOnScreen(form);
}

void scaleFormOnce(QWidget* form) {
    if (!form->property(scaledMark).toBool())
        scaleForm(form, false);
}

bool toggleDesktopMode(Station& station) {
    if (!switchDesktopMode(station, device::moduleResize(), displaySize()))
        return false;
    if (QWidget* main = mainFormWidget()) {
        scaleForm(main, false);
        main->update();
    }
    return true;
}

} // namespace tarvo::ui
