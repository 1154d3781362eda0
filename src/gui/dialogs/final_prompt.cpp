/*
 * Runs the finalize screen in two states: a list with its OK, and a panel laid over them for the
 * bundles and the location. The dialog keeps no figures of its own; the FinalizeScreen it is given
 * takes the entries and stores them, and the labels are read back from it after each step. The
 * list's OK either ends the dialog with a choice or opens the panel, and the panel's OK stores the
 * entries and leads back to the list.
 */
#include "gui/dialogs/final_prompt.h"

#include "gui/dialogs/widgets.h"

#include <QListWidget>

namespace tarvo::ui {

namespace {
// The entries of the screen's list, by their row.
enum FinalEntry : int { BundlesEntry = 0, CompleteEntry = 1, ContinueEntry = 2 };
} // namespace

// Keeps a reference to screen, which must outlive the dialog.
FinalPrompt::FinalPrompt(QWidget* parent, FinalizeScreen& screen)
    : StationDialog(parent, QStringLiteral("finalPrompt"), QStringLiteral("Tarvo: Finalize Order"),
                    {20, 60, 409, 540}),
      screen_(screen) {
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("List1"));
    list_->setGeometry(10, 10, 389, 150);
    list_->setFont(stationFont(18));
    list_->addItems({QStringLiteral("Enter Bundles / Location"), QStringLiteral("Order Complete"),
                     QStringLiteral("Continue Processing")});
    list_->setCurrentRow(BundlesEntry);
    status_ = makeLabel(this, QStringLiteral("Label2"), QStringLiteral("Status:"),
                        {10, 168, 389, 200}, 12);
    status_->setFrameShape(QFrame::Box);
    // Plain text keeps a "<" in the shown text from being read as markup.
    status_->setTextFormat(Qt::PlainText);
    bundles_ = makeLabel(this, QStringLiteral("Label3"), QStringLiteral("Bundles"),
                         {10, 376, 389, 60}, 12);
    bundles_->setTextFormat(Qt::PlainText);
    ok_ = makeButton(this, QStringLiteral("Command1"), QStringLiteral("OK"), {160, 450, 89, 57},
                     13.5);
    connect(ok_, &QPushButton::clicked, this, &FinalPrompt::onOk);

    // The panel's widgets are children of this one frame, so they show and hide together. It takes
    // the window's colour to cover the list and labels beneath it.
    panel_ = makeFrame(this, QStringLiteral("Frame2"), {4, 4, 401, 512});
    setBackground(panel_, palette().color(QPalette::Window));
    auto* totalBundles = makeButton(panel_, QStringLiteral("Command3"),
                                    QStringLiteral("Total Bundles"), {10, 20, 180, 70}, 13.5);
    bundleValue_ =
        makeLabel(panel_, QStringLiteral("lbl01"), QStringLiteral("0"), {200, 20, 190, 70}, 30);
    auto* rule1 = makeFrame(panel_, QStringLiteral("Line1"), {10, 110, 380, 2});
    rule1->setFrameShape(QFrame::HLine);
    auto* location = makeButton(panel_, QStringLiteral("Command4"),
                                QStringLiteral("Order Location"), {10, 130, 180, 70}, 13.5);
    locationValue_ =
        makeLabel(panel_, QStringLiteral("lbl02"), QStringLiteral("0"), {200, 130, 190, 70}, 30);
    auto* rule2 = makeFrame(panel_, QStringLiteral("Line2"), {10, 220, 380, 2});
    rule2->setFrameShape(QFrame::HLine);
    auto* panelOk = makeButton(panel_, QStringLiteral("Command2"), QStringLiteral("OK"),
                               {150, 250, 99, 60}, 13.5);
    for (QLabel* value : {bundleValue_, locationValue_}) {
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setTextFormat(Qt::PlainText);
    }
    // The entry takes place inside screen_; the label then shows the value held there, whatever
    // came of the entry.
    connect(totalBundles, &QPushButton::clicked, this, [this] {
        screen_.enterTotalBundles();
        bundleValue_->setText(screen_.bundleValue());
    });
    connect(location, &QPushButton::clicked, this, [this] {
        screen_.enterOrderLocation();
        locationValue_->setText(screen_.locationValue());
    });
    connect(panelOk, &QPushButton::clicked, this, &FinalPrompt::onPanelOk);
    panel_->hide();
    ok_->setDefault(true);
    showTexts();
}

void FinalPrompt::showTexts() {
    status_->setText(screen_.statusText());
    bundles_->setText(screen_.bundleText());
}

// Ends the dialog for two of the entries and opens the panel for the third. With no current row,
// currentRow() is -1, which falls to the default case and leaves the screen open.
void FinalPrompt::onOk() {
    switch (list_->currentRow()) {
    case CompleteEntry:
        choice_ = FinalAnswer::OrderComplete;
        return finish();
    case ContinueEntry:
        choice_ = FinalAnswer::ContinueProcessing;
        return finish();
    case BundlesEntry:
        break;
    default:
        return;
    }
    bundleValue_->setText(screen_.bundleValue());
    locationValue_->setText(screen_.locationValue());
    // The list and its OK still exist behind the panel. Disabling them keeps the keyboard from
    // reaching them, and the default moves to the panel's OK so that Enter does not go to the
    // covered button.
    list_->setEnabled(false);
    ok_->setEnabled(false);
    ok_->setDefault(false);
    panel_->show();
    panel_->raise();
    findChild<QPushButton*>(QStringLiteral("Command2"))->setDefault(true);
}

void FinalPrompt::onPanelOk() {
    list_->setEnabled(true);
    ok_->setEnabled(true);
    panel_->hide();
    // Storing comes before showTexts(), so that the status and bundle texts are read after the new
    // values are in.
    screen_.storeBundlesAndLocation();
    showTexts();
    // Preselects completion, so a second OK finishes the order unless the picker chooses another
    // entry.
    list_->setCurrentRow(CompleteEntry);
    findChild<QPushButton*>(QStringLiteral("Command2"))->setDefault(false);
    ok_->setDefault(true);
}

} // namespace tarvo::ui
