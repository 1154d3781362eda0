#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QStringList>

class QLineEdit;
class QWidget;

namespace tarvo::bench {

// A scanner at the main screen: it posts the digits and the Enter of a code
// as key events to the scan box, as the scanner's keyboard wedge does, and
// watches every widget of the screen for its paints.
//
// typeAndWait times one scan from the first key posted to the end of the
// last paint that followed its Enter: the detail panel shows the line the
// scan leaves, so its paint is waited for, unless the scan left no line to
// show and hid it, or left it showing just what it showed before the Enter
// (the screen draws only what changed); the grid and any other widget
// that the scan changed are painted in the same pass or in passes right
// after it, and the clock stops only once a pass of the event loop paints
// nothing more.
class ScannerKeys : public QObject {
public:
    // One scan's time in milliseconds, and its parts: from the first key to
    // the Enter's delivery, from there to the first paint (the scan handled),
    // and from there to the end of the last paint.
    struct Felt {
        double total = 0;
        double keys = 0;
        double handling = 0;
        double painting = 0;
    };

    ScannerKeys(QWidget* screen, QLineEdit* scanBox, QWidget* grid, QWidget* detailPanel);

    // The time to the screen showing the scan; none when the detail panel
    // was not painted within the timeout.
    std::optional<Felt> typeAndWait(const QString& code, int timeoutMs = 10000);

    // Posts the codes as a scanner that does not wait: each code's keys are
    // posted when the previous code's Enter arrives, so they wait in the
    // queue while that scan is handled. Returns once every Enter was handled
    // and the screen is idle; false on timeout.
    bool typeAhead(const QStringList& codes, int timeoutMs = 60000);

    // Scans whose grid (its rows, headings or scroll bars) was painted.
    int gridPaints() const { return gridPaints_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void post(const QString& code);
    void start();
    // Runs the event loop until the detail panel was painted after `enters`
    // Enters were seen and a pass painted nothing; the time of the end of
    // the last pass that painted, in ns from the first key, or none on
    // timeout.
    std::optional<qint64> runUntilShown(int enters, int timeoutMs);
    // What the detail panel shows: its texts, which of its parts show, and
    // their colours.
    QStringList detailLook() const;

    QLineEdit* scanBox_;
    QWidget* detailPanel_;
    QSet<QObject*> grid_;
    QSet<QObject*> detail_;
    QElapsedTimer clock_; // runs from the first key of the scan
    QStringList ahead_;   // the codes still to post in typeAhead
    qint64 enterNs_ = 0;
    qint64 firstPaintNs_ = 0;
    int enters_ = 0;
    bool detailPainted_ = false;
    QStringList detailAtEnter_; // the detail panel at the last Enter
    bool gridPainted_ = false;
    int paints_ = 0;
    int gridPaints_ = 0;
};

} // namespace tarvo::bench
