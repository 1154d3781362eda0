#pragma once

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRect>

namespace tarvo::ui {

// Screens are laid out at fixed design positions (left, top, width, height in
// design pixels) and later scaled as a whole; these make the controls.
QFont stationFont(double points, bool bold = true);
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, QRect geometry,
                  double points, bool bold = true);
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, QRect geometry,
                        double points, bool bold = true);
QFrame* makeFrame(QWidget* parent, const QString& name, QRect geometry);
void setBackground(QWidget* widget, QColor color);

// A window with a title bar and no minimise, maximise or close box.
constexpr Qt::WindowFlags fixedWindowFlags =
    Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
constexpr Qt::WindowFlags fixedDialogFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint;

// The pale yellow of the message cards and the preview lines.
inline const QColor paleYellow{255, 255, 128};

} // namespace tarvo::ui
