#pragma once

#include "device/sound_cue.h"
#include "picking/line_model.h"
#include "picking/line_view.h"
#include "station/dialogs.h"
#include "station/main_fields.h"
#include "station/main_view.h"
#include "station/station_state.h"
#include "store/session.h"

#include <QString>

#include <optional>

namespace tarvo {

// The station without its widgets: the program-wide state, the shared main
// screen fields and the operations that run on them. The screens call these
// operations and ask the picker only through the prompt interface.
class Station : public picking::LineView {
public:
    Station(StationState& state, Prompt& prompt, MainView& view, device::SoundCue& sound);

    // The start-up sequence, run when the main screen is created.
    void startUp(const QString& programFolder, const QString& version);

    // The start-up leaves what the first screen does not show for
    // finishStartUp(), which a screen calls once it has painted: opening the
    // alert sound, and of a resumed order the lines below the first
    // screenful and the ordered sums for its hidden order information.
    void deferUntilPainted() { deferring_ = true; }
    // Does what the start-up left for later; nothing once done.
    void finishStartUp();
    // Opens the alert sound that the start-up left for later, saying so when
    // it cannot; does nothing once it was tried. A scan calls it first, in
    // case it comes before the screen's call.
    void loadPendingSound();

    // The station program ends: its log says so.
    void end();

    // Whether the database was found and opened at start-up.
    bool hasDatabase() const { return databaseReady_; }

    // "GO" with the text of the scan entry box, and "Manual Confirm" on the
    // list's selected line.
    void scanEntry(const QString& text);
    void manualConfirm();

    // Imports the local copies of a claimed order and shows it; false, with
    // nothing of the order stored, when the import failed.
    bool loadOrderDetail(const QString& localOrderFile, const QString& localIndexFile);

    // Re-reads the order header and lines and redraws the list, the detail
    // panel, the information panel, the tax line and the title.
    void refreshOrderData() override;
    // The detail panel from the list's current line.
    void showDetail() override;
    // The whole detail panel visible again, then showDetail.
    void confirmReset() override;
    // Drops the oldest selected line and selects the current one.
    void setCurrentSelection() override;

    // The list as the scan moves it.
    qint64 shownItemNumber() const override { return fields.shownItemNumber; }
    bool moveToItem(qint64 itemNumber) override;
    bool moveToRow(qint64 rowId) override;
    std::optional<qint64> selectedRowId() const override;
    // The list to its first row with this line number, as a picker finds it.
    bool moveToLine(qint64 lineNumber);
    void clearScanEntry() override { view.clearScanEntry(); }
    void setScanFocus() override { view.setScanFocus(); }
    // Fills fields.pieces with the ordered (0) or shipped (other) sums.
    void getTotalPieces(int mySelect);

    // The station's open connection to its database, shared with the line
    // list; the failure when the file cannot be opened.
    Result<store::Database*> database();
    // The session on the station's database file: its one connection.
    store::Session& storeSession();

    // The screen without an order, once the order has left the station:
    // nothing that described it stays on the screen (list, panels, tax line,
    // title, scan box), and the scan panel and "INFO" are out of reach.
    void showNoOrder();

    // Reads the settings again (options menu, "Continue Processing").
    bool retrieveSettings();

    // The lines the list shows now: the order in hand through the station's
    // filters, display mode and sort.
    picking::LineSelection lineSelection() const;

    // The sort buttons, in the order they stand on the screen.
    enum class LineSort { Section, Description, Category, Line };
    void sortLines(LineSort sort);
    // "Display": which lines the list shows.
    void displayLines();
    // The picker moved the list to another row.
    void listRowChanged(int row);

    StationState& state;
    Dialogs dialogs;
    MainView& view;
    device::SoundCue& sound;
    MainFields fields;

private:
    // The one connection to the database file, which the line list and every
    // operation share. It outlives the list's statements on it.
    store::Session session_;

public:
    // The order lines the list shows (the grid's model).
    picking::LineModel lines;

private:
    bool checkDatabase();
    void removeLeftovers();
    void loadCategoryNames();
    void applyWorkSection();
    void greetUser();
    void checkForPending();
    void loadSound();
    void showWithoutOrder(const Failure& failure);
    int askFilter(const QString& heading, const QStringList& entries, int preselect);
    void sectionFilterDialog();
    void categoryFilterDialog();

    bool databaseReady_ = false;
    bool deferring_ = false;    // a screen calls finishStartUp once painted
    bool startingUp_ = false;   // within startUp
    bool claiming_ = false;     // showing an order just imported
    bool soundPending_ = false; // left by the start-up
    bool sumsPending_ = false;  // left by the start-up's showing of the order
    // The ordered sums of the order in hand, while its lines keep their keys.
    struct OrderedTotals {
        qint32 orderNumber = 0;
        quint64 generation = 0;
        PieceTotals pieces;
    };
    std::optional<OrderedTotals> orderedTotals_;
};

// The program folder as the state holds it: trimmed, ending in "/".
QString programFolderPath(const QString& folder);

// "Version major.minor.revision" from a version text such as "0.1.0".
QString versionTextFor(const QString& version);

} // namespace tarvo
