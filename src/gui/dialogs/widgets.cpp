#include "gui/dialogs/widgets.h"

#include <QPaintEvent>
#include <QPalette>

namespace tarvo::ui {

namespace {

// A box whose border is drawn only when what is drawn again reaches it:
// the labels inside a panel change with every scan, and the panel is drawn
// again behind them, its border not among what changed. Other shapes (a
// rule drawn across the middle) are drawn as they are.
class BorderedFrame : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent* event) override {
        const int border = frameWidth();
        const QRect inside = rect().adjusted(border, border, -border, -border);
        if (frameShape() != QFrame::Box || !event->region().subtracted(inside).isEmpty())
            QFrame::paintEvent(event);
    }
};

} // namespace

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
    auto* frame = new BorderedFrame(parent);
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
