/*
 * Feeds codes to the scan box as posted key events and times the paints that follow. The event
 * filter, called from inside the event loop, counts Enters and paints and notes their times;
 * runUntilShown turns that loop and reads these fields to decide when the screen is done. start()
 * must precede the first post, since it resets the counts and the clock.
 */
#include "scanner_keys.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace tarvo::bench {

namespace {

// The widget and every widget inside it.
QSet<QObject*> withChildren(QWidget* widget) {
    QSet<QObject*> all{widget};
    for (QWidget* child : widget->findChildren<QWidget*>())
        all.insert(child);
    return all;
}

void postKey(QObject* target, int key, const QString& text) {
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(target,
                                new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

} // namespace

ScannerKeys::ScannerKeys(QWidget* screen, QLineEdit* scanBox, QWidget* grid, QWidget* detailPanel)
    : scanBox_(scanBox), detailPanel_(detailPanel), grid_(withChildren(grid)),
      detail_(withChildren(detailPanel)) {
    // Widgets created after this point are neither watched nor in the grid and detail sets.
    for (QObject* widget : withChildren(screen))
        widget->installEventFilter(this);
}

bool ScannerKeys::eventFilter(QObject* watched, QEvent* event) {
    // Paints before the first Enter, such as those of the typed digits, are not counted.
    if (event->type() == QEvent::Paint && enters_ > 0) {
        ++paints_;
        if (firstPaintNs_ == 0)
            firstPaintNs_ = clock_.nsecsElapsed();
        detailPainted_ = detailPainted_ || detail_.contains(watched);
        gridPainted_ = gridPainted_ || grid_.contains(watched);
    } else if (watched == scanBox_ && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) {
        ++enters_;
        enterNs_ = clock_.nsecsElapsed();
        firstPaintNs_ = 0;
        detailPainted_ = false; // the panel shows this scan only when painted after it
        // The filter runs before the scan box gets the key, so this is the panel's look before the
        // scan.
        detailAtEnter_ = detailLook();
        if (!ahead_.isEmpty())
            post(ahead_.takeFirst());
    }
    return QObject::eventFilter(watched, event);
}

void ScannerKeys::post(const QString& code) {
    // Codes must be decimal digits: digitValue() is 2 for '2', giving Key_2, but -1 for a letter.
    for (const QChar digit : code)
        postKey(scanBox_, Qt::Key_0 + digit.digitValue(), QString(digit));
    postKey(scanBox_, Qt::Key_Return, QStringLiteral("\r"));
}

void ScannerKeys::start() {
    enters_ = 0;
    paints_ = 0;
    detailPainted_ = gridPainted_ = false;
    clock_.start();
}

std::optional<qint64> ScannerKeys::runUntilShown(int enters, int timeoutMs) {
    qint64 lastPaint = 0;
    for (;;) {
        const int paintsBefore = paints_;
        QCoreApplication::processEvents();
        const bool painted = paints_ != paintsBefore;
        if (painted)
            lastPaint = clock_.nsecsElapsed();
        // Once the events are handled, the last Enter's scan is over; the
        // screen painted what it changed (every scan changes the scan box)
        // in the pass that painted first.
        const bool detailShown =
            detailPainted_ || !detailPanel_->isVisible() ||
            (enters_ >= enters && firstPaintNs_ != 0 && detailLook() == detailAtEnter_);
        // A pass without a paint must follow the last one: if pass 3 paints and pass 4 does not,
        // the end time of pass 3 is returned.
        if (enters_ >= enters && detailShown && !painted)
            return lastPaint;
        if (clock_.elapsed() > timeoutMs)
            return std::nullopt;
    }
}

QStringList ScannerKeys::detailLook() const {
    QStringList look;
    for (const QWidget* part : detailPanel_->findChildren<QWidget*>()) {
        look << part->objectName() << (part->isVisible() ? QStringLiteral("shown") : QString())
             << part->palette().color(QPalette::Window).name();
        if (const auto* label = qobject_cast<const QLabel*>(part))
            look << label->text();
    }
    return look;
}

std::optional<ScannerKeys::Felt> ScannerKeys::typeAndWait(const QString& code, int timeoutMs) {
    start();
    post(code);
    const auto end = runUntilShown(1, timeoutMs);
    if (!end)
        return std::nullopt;
    // Adds at most 1 per scan, however often the grid was painted.
    gridPaints_ += gridPainted_;
    const auto ms = [](qint64 ns) { return double(ns) / 1e6; };
    // With the Enter at 2 ms, the first paint at 9 and the end at 12, this gives 12, 2, 7 and 3.
    return Felt{ms(*end), ms(enterNs_), ms(firstPaintNs_ - enterNs_), ms(*end - firstPaintNs_)};
}

bool ScannerKeys::typeAhead(const QStringList& codes, int timeoutMs) {
    if (codes.isEmpty())
        return true;
    start();
    // Of three codes, two wait here; the filter posts one at each Enter, and the third Enter finds
    // none left.
    ahead_ = codes.mid(1);
    post(codes.first());
    return runUntilShown(int(codes.size()), timeoutMs).has_value();
}

} // namespace tarvo::bench
