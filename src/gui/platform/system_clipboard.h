/*
 * Replaces whatever the clipboard holds with the given text, through Qt.
 */
#pragma once

#include "station/utilities.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tarvo::ui {

// The desktop's clipboard.
class SystemClipboard : public Clipboard {
public:
    void setText(const QString& text) override {
        // Needs a live QGuiApplication; Qt owns the returned object.
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text);
    }
};

} // namespace tarvo::ui
