#pragma once

#include "gui/platform/fitted_font.h"
#include "gui/platform/host_wait_screen.h"
#include "station/main_view.h"
#include "station/order_queue.h"
#include "station/station.h"

#include <QWidget>

#include <array>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;
class QTimer;

namespace tarvo::ui {

class LineGrid;

// "TarvoMain", the main order screen: the first and only top-level window.
// Its controls carry the names the rest of the station and the tests use.
class TarvoMain : public QWidget, public MainView, public QueueView {
    Q_OBJECT
public:
    static constexpr QSize designSize{449, 672};

    TarvoMain(Prompt& prompt, device::SoundCue& sound, QWidget* parent = nullptr);
    ~TarvoMain() override;

    // Runs the start-up sequence for the program in this folder.
    void startUp(const QString& programFolder);

    Station& station() { return station_; }
    StationState& state() { return state_; }

    // Puts the focus into the scan box, unless the screen is not ready, the
    // scan panel is hidden or the next focus request is to be skipped.
    void setScanFocus() override;
    void selectFrame(int frame);

    // MainView
    void scaleToDisplay() override;
    void setTitle(const QString& title) override;
    void hideDetailPanels() override;
    void markSectionSortActive() override;
    void disableAll() override;
    void disableDetails() override;
    void enableDetails() override;
    void setGetOrderEnabled(bool enabled) override;
    void setFinalizeEnabled(bool enabled) override;
    void setScanPanelVisible(bool visible) override;
    void setInfoEnabled(bool enabled) override;
    void markSortActive(int button) override;
    void showOrderInfo(const std::array<QString, 9>& labels, const QString& taxLine) override;
    void clearScanEntry() override;
    void showItemDetail(const picking::ItemDetail& detail) override;
    void hideItemDetail() override;
    void restoreItemDetail() override;
    void showProgress(const QString& text) override;
    void showLineFilter(const QString& text) override;
    void showScanOutcome(ScanOutcome outcome) override;

    // How long the scan panel shows a scan's outcome.
    static constexpr int scanOutcomeMs = 1500;

    // QueueView
    void showQueue(const QStringList& lines) override;
    void hideQueue() override;
    void showPreview(const std::array<QString, 8>& lines, PreviewLight light,
                     bool acceptEnabled) override;
    void hidePreview() override;
    bool previewShown() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void buildButtonBar();
    void buildWorkArea();
    void buildItemPanel(QFrame* parent);
    void buildScanPanel(QFrame* parent);
    void buildOrderInfoPanel(QFrame* parent);
    void buildQueuePanel(QFrame* parent);
    void setSortButtonsEnabled(bool enabled);
    void setGridVisible(bool visible);
    void buildGrid(QFrame* parent);
    void buildLineFilter(QFrame* parent);
    void placeLineFilter();
    void clearScanOutcome();
    void applyItemDetail(const picking::ItemDetail& detail);
    void showHeldDetail();
    void finishStartUp();
    void mirrorGrid();
    void mirrorGridNow();
    void scrollGridLater();
    void onGridRowChanged(const QModelIndex& current);

    void onInfo();
    void onHideOrderInfo();
    void onOptions();
    void onResetEntry();
    void onGo();
    void closeStation();

    // Host calls run off this screen's thread while it lives.
    HostWaitScreen hostWait_;
    StationState state_;
    Station station_;
    bool closingAllowed_ = false;
    bool mirroring_ = false; // the grid follows the line list, not the picker
    bool gridScrollPending_ = false;
    // During a scan the detail panel shows only the last detail asked for,
    // and the grid the list's last current and selected lines.
    bool holdingDetail_ = false;
    std::optional<picking::ItemDetail> heldDetail_;
    bool mirrorPending_ = false;
    bool painted_ = false; // the first paint has started what waits for it
    // The texts are fitted once the screen has its size: after the start-up
    // scaled it, or when it is shown without one.
    std::optional<DeferredFits> fitsAtBuild_;

    QPushButton* cmdGetOrder_;
    QPushButton* cmdFinalize_;
    QPushButton* cmdDisplay_;
    QPushButton* optionsButton_;              // Command3
    std::array<QPushButton*, 4> sortButtons_; // Command16 to Command19
    QPushButton* manualConfirm_;              // Command7
    QPushButton* infoButton_;                 // Command2
    LineGrid* grid_;                          // DBGrid1
    QFrame* itemPanel_;                       // Frame3
    std::array<QLabel*, 8> itemDetail_;
    QFrame* quantityBox_;
    QFrame* scanPanel_; // Frame5
    QLineEdit* txtEnterItem_;
    QPushButton* goButton_;    // Command13
    QPushButton* resetButton_; // Command1
    QLabel* progress_;         // how far the order is, under the scan box
    QLabel* lineFilter_;       // what keeps lines off the list, under it
    QTimer* outcomeTimer_;     // ends the scan panel's outcome colour
    QLabel* taxLine_;          // Label2
    QFrame* orderFrame_;
    std::array<QLabel*, 9> orderLabel_;
    QFrame* queuePanel_; // Frame2(3)
    QListWidget* queueList_;
    QFrame* previewPanel_; // frmOrderHeaderDetail
    std::array<QLabel*, 8> previewLine_;
    QPushButton* acceptButton_; // Command10
    QLabel* greenLight_;        // Image1
    QLabel* redLight_;          // Image2
    bool fillingQueue_ = false; // the list is filled, not clicked
    OrderQueue queue_{station_, *this};
};

} // namespace tarvo::ui
