#pragma once

#include <QString>
#include <QWidget>

namespace tarvo::testing {

// A screen's control by its name; a test that names a control the screen
// lacks stops there.
template <typename T = QWidget> T* child(QWidget& parent, const QString& name) {
    auto* widget = parent.findChild<T*>(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return widget;
}

} // namespace tarvo::testing
