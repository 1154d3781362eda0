#pragma once

#include "gui/dialogs/station_dialogs.h"

class QListWidget;

namespace tarvo::ui {

// "sortPrompt": the section or category filter. "OK" returns the chosen
// entry's index, -1 when none is chosen.
class SortPrompt : public StationDialog {
    Q_OBJECT
public:
    SortPrompt(QWidget* parent, const QString& heading, const QStringList& entries, int preselect);
    int choice() const { return choice_; }

private:
    int choice_ = -1;
};

// "resetPrompt": which order lines the list shows. The two lines of
// filterText are the section and category filters in force.
class ResetPrompt : public StationDialog {
    Q_OBJECT
public:
    ResetPrompt(QWidget* parent, const QString& filterText, const QStringList& entries,
                int preselect);
    int choice() const { return choice_; }

private:
    int choice_ = -1;
};

} // namespace tarvo::ui
