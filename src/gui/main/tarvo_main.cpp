#include "gui/main/tarvo_main.h"

#include "device/scaling.h"
#include "gui/dialogs/widgets.h"
#include "gui/main/line_grid.h"
#include "gui/main/traffic_light.h"
#include "gui/options/options_menu.h"
#include "gui/platform/fitted_font.h"
#include "gui/platform/screen_scaling.h"
#include "station/finalize_flow.h"
#include "store/settings.h"

#include <QApplication>
#include <QChildEvent>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProxyStyle>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>

#include <utility>

namespace tarvo::ui {

namespace {
const QColor lightCyan{128, 255, 255};
const QColor unitLineColour{255, 192, 192};
const QColor ordinaryLineColour{255, 255, 0};
// A scan's outcome on the scan panel, and the strip that says the list is
// filtered: colours read across the floor.
const QColor countedColour{0, 200, 0};
const QColor refusedColour{230, 40, 40};
const QColor filterColour{255, 176, 0};
// Widths of the grid's twelve columns, ORDER to EXCEPTION.
constexpr int columnWidths[] = {44, 20, 180, 44, 52, 64, 72, 44, 36, 56, 60, 72};
// The size of the sort buttons and the grid, the smallest captions of the
// screen: no fitted caption becomes smaller.
constexpr double legiblePoints = 8.25;
// How soon the start-up's last work looks again while a step is under way.
constexpr int startUpRetryMs = 50;

// The scan box drawn as a plain white box with a square border, thicker and
// in the highlight colour while it has the focus. It is drawn again after
// every scan, and the platform's rounded, shaded box costs as much to draw
// as the rest of the scan panel.
class ScanBoxStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_PanelLineEdit) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const QPalette& colours = option->palette;
        painter->fillRect(
            option->rect,
            colours.brush(option->state & State_Enabled ? QPalette::Base : QPalette::Window));
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (!frame || frame->lineWidth <= 0)
            return;
        const bool focused = option->state & State_HasFocus;
        const int width = focused ? 2 : 1;
        const QColor edge = focused ? colours.color(QPalette::Highlight)
                                    : colours.color(QPalette::Window).darker(140);
        const QRect r = option->rect;
        painter->fillRect(r.left(), r.top(), r.width(), width, edge);
        painter->fillRect(r.left(), r.bottom() - width + 1, r.width(), width, edge);
        painter->fillRect(r.left(), r.top(), width, r.height(), edge);
        painter->fillRect(r.right() - width + 1, r.top(), width, r.height(), edge);
    }
};
} // namespace

TarvoMain::TarvoMain(Prompt& prompt, device::SoundCue& sound, QWidget* parent)
    : QWidget(parent, fixedWindowFlags), station_(state_, prompt, *this, sound) {
    setObjectName(QStringLiteral("TarvoMain"));
    setWindowTitle(QStringLiteral("Tarvo Order Application"));
    setGeometry(4, 30, designSize.width(), designSize.height());
    station_.deferUntilPainted();
    fitsAtBuild_.emplace(this);
    buildButtonBar();
    buildWorkArea();
}

void TarvoMain::buildButtonBar() {
    auto* bar = makeFrame(this, QStringLiteral("Frame2(0)"), {4, 592, 435, 79});
    cmdGetOrder_ = makeButton(bar, QStringLiteral("cmdGetOrder"), QStringLiteral("Get Order"),
                              {10, 14, 93, 57}, 9.75);
    cmdFinalize_ = makeButton(bar, QStringLiteral("cmdFinalize"), QStringLiteral("Finalize"),
                              {114, 14, 93, 57}, 9.75);
    cmdDisplay_ = makeButton(bar, QStringLiteral("cmdDisplay"), QStringLiteral("Display"),
                             {222, 14, 93, 57}, 9.75);
    optionsButton_ = makeButton(bar, QStringLiteral("Command3"), QStringLiteral("Options"),
                                {330, 14, 93, 57}, 9.75);
    connect(optionsButton_, &QPushButton::clicked, this, &TarvoMain::onOptions);
    connect(cmdGetOrder_, &QPushButton::clicked, this, [this] { queue_.listOrders(); });
    connect(cmdFinalize_, &QPushButton::clicked, this, [this] { cmdfinalize_Click(station_); });
    connect(cmdDisplay_, &QPushButton::clicked, this, [this] { station_.displayLines(); });
}

void TarvoMain::buildWorkArea() {
    auto* work = makeFrame(this, QStringLiteral("Frame1"), {6, 4, 437, 585});
    makeLabel(work, QStringLiteral("Label5"), QStringLiteral("SORT:"), {6, 18, 44, 16}, 8.25);
    const QStringList captions = {"Sec", "Desc", "Cat", "Line"};
    const int lefts[] = {52, 108, 166, 224};
    for (int i = 0; i < 4; ++i) {
        sortButtons_[i] = makeButton(work, QStringLiteral("Command%1").arg(16 + i), captions[i],
                                     {lefts[i], 10, 47, 31}, 8.25, false);
        connect(sortButtons_[i], &QPushButton::clicked, this,
                [this, i] { station_.sortLines(Station::LineSort(i)); });
    }
    // The size of the sort buttons beside it, on two lines where the
    // caption would not fit on one ("Manual Confirm").
    manualConfirm_ = makeButton(work, QStringLiteral("Command7"), QStringLiteral("Manual Confirm"),
                                {286, 10, 69, 31}, 8.25);
    manualConfirm_->setStyleSheet(QStringLiteral("padding: 0px"));
    keepTextsWhole(manualConfirm_, legiblePoints);
    infoButton_ = makeButton(work, QStringLiteral("Command2"), QStringLiteral("INFO"),
                             {380, 10, 47, 31}, 8.25);
    connect(infoButton_, &QPushButton::clicked, this, &TarvoMain::onInfo);
    connect(manualConfirm_, &QPushButton::clicked, this, [this] { station_.manualConfirm(); });

    buildGrid(work);
    buildLineFilter(work);
    buildItemPanel(work);
    buildScanPanel(work);

    auto* taxStrip = makeFrame(work, QStringLiteral("taxStrip"), {8, 540, 421, 33});
    setBackground(taxStrip, lightCyan);
    taxLine_ = makeLabel(work, QStringLiteral("Label2"), QStringLiteral("TAX JURISDICTION:"),
                         {14, 546, 409, 21}, 9.75);
    keepTextsWhole(taxLine_, legiblePoints);

    buildOrderInfoPanel(work);
    buildQueuePanel(work);
}

// The list shows the station's line model as it is fetched, for viewing and
// choosing a line only.
void TarvoMain::buildGrid(QFrame* parent) {
    grid_ = new LineGrid(parent);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setGeometry(6, 44, 425, 221);
    grid_->setFont(stationFont(8.25));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are selected by the station's rules, not by the picker's clicks.
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid_->verticalHeader()->setVisible(false);
    grid_->setAutoScroll(false); // the grid follows the line list: scrollGridLater
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->horizontalHeader()->setFont(stationFont(8.25));
    grid_->setModel(&station_.lines);
    grid_->setDesignColumns(QList<int>(std::begin(columnWidths), std::end(columnWidths)),
                            picking::LineModel::Description);
    // A new list gives the columns default widths again.
    connect(&station_.lines, &QAbstractItemModel::modelReset, grid_, &LineGrid::fitColumns);
    connect(&station_.lines, &picking::LineModel::currentRowChanged, this, &TarvoMain::mirrorGrid);
    connect(&station_.lines, &picking::LineModel::selectionChanged, this, &TarvoMain::mirrorGrid);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { onGridRowChanged(current); });
    // A click on the current line, which a reload leaves unselected, is a
    // move to it as well.
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this] { setScanFocus(); });
    connect(grid_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (!station_.lines.selection().contains(index.row()))
            onGridRowChanged(index);
    });
}

// The grid shows the list's current line and selected lines; during a scan,
// as the detail panel does, only where the scan leaves them.
void TarvoMain::mirrorGrid() {
    if (holdingDetail_) {
        mirrorPending_ = true;
        return;
    }
    mirrorGridNow();
}

void TarvoMain::mirrorGridNow() {
    mirrorPending_ = false;
    const QScopedValueRollback guard(mirroring_, true);
    const auto& lines = station_.lines;
    const int last = picking::LineModel::ColumnCount - 1;
    QItemSelection selection;
    for (int row : lines.selection())
        selection.select(lines.index(row, 0), lines.index(row, last));
    auto* model = grid_->selectionModel();
    model->select(selection, QItemSelectionModel::ClearAndSelect);
    if (lines.currentRow() < 0) {
        model->clearCurrentIndex();
        return;
    }
    const QModelIndex current =
        lines.index(lines.currentRow(), qMax(0, model->currentIndex().column()));
    model->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    scrollGridLater();
}

// The grid scrolls to the current line once the operation that moved it is
// done, or when a prompt of that operation opens: a scan moves the list to
// its line and back to the first row, and the grid is not drawn at the line
// in between.
void TarvoMain::scrollGridLater() {
    if (gridScrollPending_)
        return;
    gridScrollPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            gridScrollPending_ = false;
            // A line in full view stays where it is: the grid's scroll would
            // only draw its cell again.
            const QModelIndex current = grid_->selectionModel()->currentIndex();
            if (current.isValid() &&
                !grid_->viewport()->rect().contains(grid_->visualRect(current)))
                grid_->scrollTo(current);
        },
        Qt::QueuedConnection);
}

void TarvoMain::onGridRowChanged(const QModelIndex& current) {
    if (!mirroring_ && current.isValid())
        station_.listRowChanged(current.row());
}

// A strip under the list, shown while a display mode or a filter keeps lines
// off it; the list gives it the room.
void TarvoMain::buildLineFilter(QFrame* parent) {
    lineFilter_ = makeLabel(parent, QStringLiteral("lblLineFilter"), {}, {6, 243, 425, 22}, 9.75);
    lineFilter_->setTextFormat(Qt::PlainText);
    lineFilter_->setAlignment(Qt::AlignCenter);
    setBackground(lineFilter_, filterColour);
    keepTextsWhole(lineFilter_, legiblePoints);
    lineFilter_->hide();
}

// The list reaches down to the strip while it shows, to its foot otherwise;
// measured from the strip as it stands, so that it holds at any scale.
void TarvoMain::placeLineFilter() {
    const bool shown = !lineFilter_->text().isEmpty() && !grid_->isHidden();
    lineFilter_->setVisible(shown);
    QRect place = grid_->geometry();
    place.setBottom(shown ? lineFilter_->y() - 1 : lineFilter_->geometry().bottom());
    grid_->setGeometry(place);
}

void TarvoMain::buildItemPanel(QFrame* parent) {
    itemPanel_ = makeFrame(parent, QStringLiteral("Frame3"), {2, 266, 433, 167});
    setBackground(itemPanel_, lightCyan);
    // A gap before the section box, which scaling's rounding keeps.
    quantityBox_ = makeFrame(itemPanel_, QStringLiteral("quantityBox"), {126, 78, 158, 44});
    makeFrame(itemPanel_, QStringLiteral("sectionBox"), {286, 76, 143, 84});
    const QRect places[8] = {{8, 6, 417, 48},    {8, 56, 417, 22},   {8, 86, 120, 30},
                             {130, 80, 110, 40}, {244, 86, 40, 30},  {8, 126, 260, 30},
                             {290, 80, 135, 36}, {290, 120, 135, 36}};
    for (int i = 0; i < 8; ++i) {
        itemDetail_[i] = makeLabel(itemPanel_, QStringLiteral("itemDetail(%1)").arg(i), {},
                                   places[i], i == 1 ? 9.75 : 13.5);
        itemDetail_[i]->setTextFormat(Qt::PlainText);
    }
    itemDetail_[0]->setWordWrap(true);
    itemDetail_[3]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    itemDetail_[4]->setAlignment(Qt::AlignCenter);
}

void TarvoMain::buildScanPanel(QFrame* parent) {
    scanPanel_ = makeFrame(parent, QStringLiteral("Frame5"), {8, 430, 421, 103});
    makeLabel(scanPanel_, QStringLiteral("Label3"), QStringLiteral("SCAN / CONFIRM:"),
              {8, 8, 200, 20}, 9.75);
    txtEnterItem_ = new QLineEdit(scanPanel_);
    txtEnterItem_->setObjectName(QStringLiteral("txtEnterItem"));
    txtEnterItem_->setGeometry(8, 32, 301, 29);
    txtEnterItem_->setFont(stationFont(13.5));
    auto* plainBox = new ScanBoxStyle;
    plainBox->setParent(txtEnterItem_);
    txtEnterItem_->setStyle(plainBox);
    goButton_ = makeButton(scanPanel_, QStringLiteral("Command13"), QStringLiteral("GO"),
                           {318, 8, 95, 42}, 13.5);
    resetButton_ = makeButton(scanPanel_, QStringLiteral("Command1"), QStringLiteral("Reset"),
                              {318, 54, 95, 42}, 9.75);
    connect(resetButton_, &QPushButton::clicked, this, &TarvoMain::onResetEntry);
    connect(goButton_, &QPushButton::clicked, this, &TarvoMain::onGo);
    progress_ = makeLabel(scanPanel_, QStringLiteral("lblProgress"), {}, {8, 66, 301, 31}, 13.5);
    progress_->setTextFormat(Qt::PlainText);
    keepTextsWhole(progress_, legiblePoints);
    outcomeTimer_ = new QTimer(this);
    outcomeTimer_->setSingleShot(true);
    outcomeTimer_->setInterval(scanOutcomeMs);
    connect(outcomeTimer_, &QTimer::timeout, this, &TarvoMain::clearScanOutcome);
}

void TarvoMain::buildOrderInfoPanel(QFrame* parent) {
    orderFrame_ = makeFrame(parent, QStringLiteral("orderFrame"), {4, 8, 431, 575});
    setBackground(orderFrame_, palette().color(QPalette::Window));
    // Top to bottom: order, route, stop, customer, street, city, tax, the
    // counts, the pick area.
    const int rows[9] = {0, 5, 6, 1, 2, 3, 7, 4, 8};
    for (int row = 0; row < 9; ++row) {
        const int index = rows[row];
        orderLabel_[index] = makeLabel(orderFrame_, QStringLiteral("orderLabel(%1)").arg(index), {},
                                       {10, 12 + row * 37, 411, 33}, 13.5);
        orderLabel_[index]->setTextFormat(Qt::PlainText);
        keepTextsWhole(orderLabel_[index], legiblePoints);
    }
    auto* hide = makeButton(orderFrame_, QStringLiteral("Command4"),
                            QStringLiteral("HIDE ORDER INFO"), {86, 354, 241, 47}, 13.5);
    connect(hide, &QPushButton::clicked, this, &TarvoMain::onHideOrderInfo);
    orderFrame_->hide();
}

void TarvoMain::buildQueuePanel(QFrame* parent) {
    queuePanel_ = makeFrame(parent, QStringLiteral("Frame2(3)"), {4, 4, 431, 579});
    setBackground(queuePanel_, palette().color(QPalette::Window));
    queueList_ = new QListWidget(queuePanel_);
    queueList_->setObjectName(QStringLiteral("List1"));
    queueList_->setGeometry(6, 14, 417, 196);
    queueList_->setFont(stationFont(13.5));
    // Every entry is one line in the same font: the list need not measure
    // each of a long queue to lay it out.
    queueList_->setUniformItemSizes(true);
    previewPanel_ =
        makeFrame(queuePanel_, QStringLiteral("frmOrderHeaderDetail"), {6, 216, 417, 321});
    for (int i = 0; i < 8; ++i) {
        previewLine_[i] = makeLabel(previewPanel_, QStringLiteral("Label1(%1)").arg(i), {},
                                    {6, 6 + i * 30, 330, 28}, 12);
        previewLine_[i]->setTextFormat(Qt::PlainText);
        setBackground(previewLine_[i], paleYellow);
        keepTextsWhole(previewLine_[i], legiblePoints); // the host's texts, of any length
    }
    auto* search = makeButton(previewPanel_, QStringLiteral("Command5"), QStringLiteral("Search"),
                              {20, 258, 150, 50}, 13.5);
    acceptButton_ = makeButton(previewPanel_, QStringLiteral("Command10"), QStringLiteral("ACCEPT"),
                               {180, 258, 150, 50}, 13.5);
    greenLight_ = makeTrafficLight(previewPanel_, QStringLiteral("Image1"), TrafficLight::Green);
    redLight_ = makeTrafficLight(previewPanel_, QStringLiteral("Image2"), TrafficLight::Red);
    for (QLabel* light : {greenLight_, redLight_})
        light->setGeometry(342, 254, 61, 61);
    previewPanel_->hide();
    queuePanel_->hide();
    connect(search, &QPushButton::clicked, this, [this] { queue_.search(); });
    connect(acceptButton_, &QPushButton::clicked, this, [this] {
        queue_.accept();
        setScanFocus();
    });
    connect(queueList_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!fillingQueue_)
            queue_.showOrderDetail(row);
    });
}

void TarvoMain::showQueue(const QStringList& lines) {
    fillingQueue_ = true;
    queueList_->clear();
    queueList_->addItems(lines);
    queueList_->setCurrentRow(0);
    fillingQueue_ = false;
    selectFrame(3);
}

void TarvoMain::hideQueue() {
    queuePanel_->hide();
    repaint();
}

void TarvoMain::showPreview(const std::array<QString, 8>& lines, PreviewLight light,
                            bool acceptEnabled) {
    for (int i = 0; i < 8; ++i) {
        previewLine_[i]->setText(lines[i]);
        fitTexts(previewLine_[i]);
    }
    greenLight_->setVisible(light == PreviewLight::Green);
    redLight_->setVisible(light == PreviewLight::Red);
    acceptButton_->setEnabled(acceptEnabled);
    previewPanel_->show();
}

void TarvoMain::hidePreview() {
    previewPanel_->hide();
}

bool TarvoMain::previewShown() const {
    return !previewPanel_->isHidden();
}

// A screen that goes away before it was started or shown fits nothing.
TarvoMain::~TarvoMain() {
    if (fitsAtBuild_)
        fitsAtBuild_->drop();
}

void TarvoMain::startUp(const QString& programFolder) {
    station_.startUp(programFolder, QStringLiteral(TARVO_VERSION));
    fitsAtBuild_.reset();
}

void TarvoMain::setScanFocus() {
    auto& fields = station_.fields;
    if (fields.formReady && !scanPanel_->isHidden() && !fields.skipScanFocusOnce)
        txtEnterItem_->setFocus();
    fields.skipScanFocusOnce = false;
}

void TarvoMain::selectFrame(int frame) {
    if (frame == 3) {
        queuePanel_->show();
        queuePanel_->raise();
    }
    repaint();
}

void TarvoMain::scaleToDisplay() {
    device::moduleResize().appPath = state_.appPath;
    scaleForm(this, true);
}

void TarvoMain::setTitle(const QString& title) {
    setWindowTitle(title);
}

void TarvoMain::hideDetailPanels() {
    showHeldDetail();
    itemPanel_->hide();
    orderFrame_->hide();
}

void TarvoMain::markSectionSortActive() {
    markSortActive(0);
}

void TarvoMain::markSortActive(int active) {
    for (int i = 0; i < int(sortButtons_.size()); ++i) {
        QFont font = sortButtons_[i]->font();
        font.setBold(i == active);
        sortButtons_[i]->setFont(font);
    }
}

// Measured only when a text changes: every scan shows the order again.
void TarvoMain::showOrderInfo(const std::array<QString, 9>& labels, const QString& taxLine) {
    for (int i = 0; i < 9; ++i)
        if (orderLabel_[i]->text() != labels[i]) {
            orderLabel_[i]->setText(labels[i]);
            fitTexts(orderLabel_[i]);
        }
    if (taxLine_->text() != taxLine) {
        taxLine_->setText(taxLine);
        fitTexts(taxLine_);
    }
}

void TarvoMain::clearScanEntry() {
    txtEnterItem_->clear();
}

// A scan shows its line, then, once it counted, the first row of the list
// again, most often the line shown before: the panel, and the grid's
// current and selected lines, take only the last when the scan is over, or
// before a prompt of the scan opens, and what did not change in the end is
// not drawn again.
void TarvoMain::showItemDetail(const picking::ItemDetail& detail) {
    if (holdingDetail_) {
        heldDetail_ = detail;
        return;
    }
    applyItemDetail(detail);
}

void TarvoMain::showHeldDetail() {
    if (std::optional<picking::ItemDetail> detail = std::exchange(heldDetail_, std::nullopt))
        applyItemDetail(*detail);
    if (mirrorPending_)
        mirrorGridNow();
}

void TarvoMain::applyItemDetail(const picking::ItemDetail& detail) {
    for (int i = 0; i < 8; ++i)
        itemDetail_[i]->setText(detail.texts[i]);
    itemDetail_[5]->setVisible(detail.shippedVisible);
    const QColor colour = detail.unitLine ? unitLineColour : ordinaryLineColour;
    for (QWidget* part :
         {static_cast<QWidget*>(quantityBox_), static_cast<QWidget*>(itemDetail_[3]),
          static_cast<QWidget*>(itemDetail_[4])})
        setBackground(part, colour);
    // Measured only when the caption changes: every scan shows the detail.
    if (captionOf(manualConfirm_) != detail.manualConfirmCaption)
        setCaption(manualConfirm_, detail.manualConfirmCaption);
    itemPanel_->show();
}

void TarvoMain::hideItemDetail() {
    showHeldDetail();
    itemPanel_->hide();
}

// A detail held back keeps what this shows.
void TarvoMain::restoreItemDetail() {
    if (heldDetail_)
        heldDetail_->shippedVisible = true;
    for (int i : {0, 1, 2, 3, 5})
        itemDetail_[i]->show();
    quantityBox_->show();
    itemPanel_->show();
    grid_->setEnabled(true);
}

// Both are shown again after every scan: measured only when their text
// changes.
void TarvoMain::showProgress(const QString& text) {
    if (progress_->text() == text)
        return;
    progress_->setText(text);
    progress_->setAccessibleName(text);
    fitTexts(progress_);
}

void TarvoMain::showLineFilter(const QString& text) {
    if (lineFilter_->text() != text) {
        lineFilter_->setText(text);
        lineFilter_->setAccessibleName(text);
        fitTexts(lineFilter_);
    }
    placeLineFilter();
}

// The whole scan panel turns green or red, and says so to the
// accessibility bus, until the timer ends it.
void TarvoMain::showScanOutcome(ScanOutcome outcome) {
    const bool counted = outcome == ScanOutcome::Counted;
    setBackground(scanPanel_, counted ? countedColour : refusedColour);
    const QString said =
        counted ? QStringLiteral("Scan confirmed") : QStringLiteral("Scan refused");
    if (scanPanel_->accessibleDescription() != said)
        scanPanel_->setAccessibleDescription(said);
    outcomeTimer_->start();
}

void TarvoMain::clearScanOutcome() {
    outcomeTimer_->stop();
    scanPanel_->setAutoFillBackground(false);
    scanPanel_->setPalette(QPalette());
    scanPanel_->setAccessibleDescription({});
}

void TarvoMain::setSortButtonsEnabled(bool enabled) {
    for (auto* button : sortButtons_)
        button->setEnabled(enabled);
}

void TarvoMain::setGridVisible(bool visible) {
    grid_->setVisible(visible);
    placeLineFilter();
}

void TarvoMain::disableAll() {
    showProgress({});
    cmdFinalize_->setEnabled(false);
    cmdDisplay_->setEnabled(false);
    cmdGetOrder_->setEnabled(false);
    setSortButtonsEnabled(false);
    setGridVisible(false);
}

void TarvoMain::disableDetails() {
    showProgress({});
    cmdFinalize_->setEnabled(false);
    cmdDisplay_->setEnabled(false);
    cmdGetOrder_->setEnabled(state_.userNumber != 0);
    setSortButtonsEnabled(false);
    setGridVisible(false);
}

void TarvoMain::enableDetails() {
    scanPanel_->show();
    cmdFinalize_->setEnabled(state_.userNumber != 0);
    cmdGetOrder_->setEnabled(false);
    cmdDisplay_->setEnabled(true);
    setSortButtonsEnabled(true);
    infoButton_->setEnabled(true);
    setGridVisible(true);
}

void TarvoMain::setGetOrderEnabled(bool enabled) {
    cmdGetOrder_->setEnabled(enabled);
}

void TarvoMain::setFinalizeEnabled(bool enabled) {
    cmdFinalize_->setEnabled(enabled);
}

void TarvoMain::setScanPanelVisible(bool visible) {
    scanPanel_->setVisible(visible);
}

void TarvoMain::setInfoEnabled(bool enabled) {
    infoButton_->setEnabled(enabled);
}

void TarvoMain::onInfo() {
    if (!orderFrame_->isHidden()) {
        orderFrame_->hide();
        manualConfirm_->setEnabled(true);
        setScanFocus();
    } else {
        station_.finishStartUp(); // its sums, when it comes before
        orderFrame_->show();
        orderFrame_->raise();
        manualConfirm_->setEnabled(false);
    }
}

void TarvoMain::onHideOrderInfo() {
    orderFrame_->hide();
    manualConfirm_->setEnabled(true);
    infoButton_->setText(QStringLiteral("INFO"));
    setScanFocus();
}

void TarvoMain::onOptions() {
    switch (options::showOptionsMenu(station_, this)) {
    case options::ContinueEntry:
        // Without a database there are no settings to read again.
        if (station_.hasDatabase())
            station_.retrieveSettings();
        setScanFocus();
        break;
    case options::ExitEntry:
    case options::SignOffEntry:
        closeStation();
        break;
    default:
        setScanFocus();
    }
}

void TarvoMain::onGo() {
    {
        const QScopedValueRollback holding(holdingDetail_, true);
        station_.scanEntry(txtEnterItem_->text());
    }
    showHeldDetail();
    setScanFocus();
    // A scan that was refused or answered with a message leaves its code in
    // the box, selected: the next scan replaces it instead of adding to it.
    txtEnterItem_->selectAll();
}

void TarvoMain::onResetEntry() {
    txtEnterItem_->clear();
    setScanFocus();
}

void TarvoMain::closeStation() {
    station_.end();
    closingAllowed_ = true;
    close();
}

// A prompt opens as a window of this screen: it shows over the detail of
// the line it asks about.
void TarvoMain::childEvent(QChildEvent* event) {
    if (event->added() && event->child()->isWidgetType())
        showHeldDetail();
    QWidget::childEvent(event);
}

// "GO" is the screen's default button, so the Enter that the scanner sends
// after each code presses it; "Reset" is the cancel button (Esc).
void TarvoMain::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        else if (goButton_->isVisibleTo(this) && goButton_->isEnabled())
            goButton_->click();
        return;
    case Qt::Key_Escape:
        if (resetButton_->isVisibleTo(this) && resetButton_->isEnabled())
            resetButton_->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// Start-up ran before the screen was shown: the scan box takes the focus now.
void TarvoMain::showEvent(QShowEvent* event) {
    fitsAtBuild_.reset();
    QWidget::showEvent(event);
    if (!event->spontaneous())
        setScanFocus();
}

// What the first screen does not show, the alert sound above all, is done
// once the screen has painted the first time: the sound's device and
// libraries take a good part of the start-up.
void TarvoMain::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (painted_)
        return;
    painted_ = true;
    QTimer::singleShot(0, this, [this] { finishStartUp(); });
}

// Not inside a step that waits for the host, nor under a dialog: opening the
// sound lists the program folder and may say that it failed, and the step
// under way comes first.
void TarvoMain::finishStartUp() {
    if (!isEnabled() || QApplication::activeModalWidget()) {
        QTimer::singleShot(startUpRetryMs, this, [this] { finishStartUp(); });
        return;
    }
    station_.finishStartUp();
}

// The station is left only through the options menu; closing releases the
// sound device.
void TarvoMain::closeEvent(QCloseEvent* event) {
    if (!closingAllowed_) {
        event->ignore();
        return;
    }
    station_.sound.unload();
    event->accept();
}

} // namespace tarvo::ui
