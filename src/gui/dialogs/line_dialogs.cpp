/*
 * Builds the filter screen and the reset screen around the same kind of list. In both, OK copies
 * the chosen row into choice_ and then calls finish(), so the caller reads the choice once exec()
 * has returned.
 */
#include "gui/dialogs/line_dialogs.h"

#include "gui/dialogs/widgets.h"

#include <QListWidget>

namespace tarvo::ui {

namespace {

// A preselect outside the entries, such as -1, leaves nothing selected. The parent owns the list.
QListWidget* entryList(QWidget* parent, QRect geometry, const QStringList& entries, int preselect) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QStringLiteral("List1"));
    list->setGeometry(geometry);
    list->setFont(stationFont(13.5));
    list->addItems(entries);
    if (preselect >= 0 && preselect < entries.size())
        list->setCurrentRow(preselect);
    list->setFocus();
    return list;
}

// The selection decides, not the current row alone: Qt can make a row current without selecting
// it, as when the list takes the focus.
int chosenRow(const QListWidget* list) {
    return list->selectedItems().isEmpty() ? -1 : list->currentRow();
}

} // namespace

SortPrompt::SortPrompt(QWidget* parent, const QString& heading, const QStringList& entries,
                       int preselect)
    : StationDialog(parent, QStringLiteral("sortPrompt"), QStringLiteral("Filter Selections"),
                    {60, 110, 329, 440}) {
    auto* list = entryList(this, {10, 10, 309, 310}, entries, preselect);
    auto* label = makeLabel(this, QStringLiteral("Label1"), heading, {10, 328, 309, 28}, 12);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    auto* ok = makeButton(this, QStringLiteral("Command1"), QStringLiteral("OK"),
                          {115, 368, 99, 57}, 13.5);
    ok->setDefault(true);
    // The captured list is a child of this dialog, so it lives as long as the handler can run.
    connect(ok, &QPushButton::clicked, this, [this, list] {
        choice_ = chosenRow(list);
        finish();
    });
}

ResetPrompt::ResetPrompt(QWidget* parent, const QString& filterText, const QStringList& entries,
                         int preselect)
    : StationDialog(parent, QStringLiteral("resetPrompt"), QStringLiteral("Reset Order"),
                    {60, 130, 329, 400}) {
    makeLabel(this, QStringLiteral("Label1"), QStringLiteral("Display Order Lines:"),
              {10, 8, 309, 24}, 12);
    auto* list = entryList(this, {10, 36, 309, 160}, entries, preselect);
    auto* box = makeFrame(this, QStringLiteral("Frame1"), {10, 206, 309, 84});
    // The box has room for two lines. value(i) gives an empty text for a missing one, so a single
    // line leaves the second label blank, and further lines are not shown.
    const QStringList lines = filterText.split(QStringLiteral("\r\n"));
    for (int i = 0; i < 2; ++i) {
        // The first line goes to Label2 at height 8, the second to Label3 at 46.
        auto* label = makeLabel(box, QStringLiteral("Label%1").arg(i + 2), lines.value(i),
                                {8, 8 + i * 38, 293, 30}, 12);
        label->setTextFormat(Qt::PlainText);
    }
    auto* ok = makeButton(this, QStringLiteral("Command1"), QStringLiteral("OK"),
                          {115, 306, 99, 57}, 13.5);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this, list] {
        choice_ = chosenRow(list);
        finish();
    });
}

} // namespace tarvo::ui
