#pragma once

#include <QLabel>

namespace tarvo::ui {

enum class TrafficLight { Green, Red };

// A traffic light picture, 59 x 152, with its green lamp lit (the order part
// may be claimed) or its red lamp lit (an earlier part has not come back),
// stretched into its place.
QPixmap trafficLightPicture(TrafficLight lit);
QLabel* makeTrafficLight(QWidget* parent, const QString& name, TrafficLight lit);

} // namespace tarvo::ui
