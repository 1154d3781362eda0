#include "gui/main/traffic_light.h"

#include <QPainter>

namespace tarvo::ui {

namespace {

// A light draws its picture when it first shows: both lights are hidden
// when the main screen is built, and its first paint comes sooner without
// drawing them.
class TrafficLightLabel : public QLabel {
public:
    TrafficLightLabel(QWidget* parent, TrafficLight lit) : QLabel(parent), lit_(lit) {}

protected:
    void showEvent(QShowEvent* event) override {
        if (pixmap().isNull())
            setPixmap(trafficLightPicture(lit_));
        QLabel::showEvent(event);
    }

private:
    TrafficLight lit_;
};

} // namespace

QPixmap trafficLightPicture(TrafficLight lit) {
    QPixmap picture(59, 152);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(QColor(40, 40, 40));
    painter.drawRoundedRect(QRectF(2, 2, 55, 148), 10, 10);
    const QColor dark[3] = {QColor(90, 20, 20), QColor(90, 80, 20), QColor(20, 70, 20)};
    const QColor bright[3] = {QColor(255, 40, 40), QColor(255, 210, 40), QColor(40, 230, 70)};
    const int litLamp = lit == TrafficLight::Red ? 0 : 2;
    for (int lamp = 0; lamp < 3; ++lamp) {
        painter.setBrush(lamp == litLamp ? bright[lamp] : dark[lamp]);
        painter.drawEllipse(QRectF(11, 10 + lamp * 46, 37, 37));
    }
    return picture;
}

QLabel* makeTrafficLight(QWidget* parent, const QString& name, TrafficLight lit) {
    auto* label = new TrafficLightLabel(parent, lit);
    label->setObjectName(name);
    label->setScaledContents(true);
    label->hide();
    return label;
}

} // namespace tarvo::ui
