#include "gui/dialogs/widgets.h"

#include <QPalette>

namespace tarvo::ui {

// Liberation Sans has the widths of the face the screens' design sizes were
// drawn for; a wider face cuts captions at those sizes.
QFont stationFont(double points, bool bold) {
    QFont font(QStringLiteral("Liberation Sans"));
    // The station's texts are Latin (Windows-1252): drawn glyph by glyph,
    // without the shaping that scripts which join their letters need. A
    // line of the list draws several times faster so.
    font.setStyleHint(QFont::SansSerif, QFont::PreferNoShaping);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, QRect geometry,
                  double points, bool bold) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setFont(stationFont(points, bold));
    return label;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, QRect geometry,
                        double points, bool bold) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setFont(stationFont(points, bold));
    button->setAutoDefault(false);
    return button;
}

QFrame* makeFrame(QWidget* parent, const QString& name, QRect geometry) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setGeometry(geometry);
    frame->setFrameShape(QFrame::Box);
    return frame;
}

void setBackground(QWidget* widget, QColor color) {
    // A palette set again draws the widget and all it holds again.
    if (widget->autoFillBackground() && widget->palette().color(QPalette::Window) == color)
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace tarvo::ui
