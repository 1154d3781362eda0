#include "scanner_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>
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
    for (QObject* widget : withChildren(screen))
        widget->installEventFilter(this);
}

bool ScannerKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && enters_ > 0) {
        ++paints_;
        detailPainted_ = detailPainted_ || detail_.contains(watched);
        gridPainted_ = gridPainted_ || grid_.contains(watched);
    } else if (watched == scanBox_ && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) {
        ++enters_;
        detailPainted_ = false; // the panel shows this scan only when painted after it
        if (!ahead_.isEmpty())
            post(ahead_.takeFirst());
    }
    return QObject::eventFilter(watched, event);
}

void ScannerKeys::post(const QString& code) {
    for (const QChar digit : code)
        postKey(scanBox_, Qt::Key_0 + digit.digitValue(), QString(digit));
    postKey(scanBox_, Qt::Key_Return, QStringLiteral("\r"));
}

std::optional<double> ScannerKeys::runUntilShown(int enters, const QElapsedTimer& clock,
                                                 int timeoutMs) {
    double lastPaint = 0;
    for (;;) {
        const int paintsBefore = paints_;
        QCoreApplication::processEvents();
        const bool painted = paints_ != paintsBefore;
        if (painted)
            lastPaint = double(clock.nsecsElapsed()) / 1e6;
        const bool detailShown = detailPainted_ || !detailPanel_->isVisible();
        if (enters_ >= enters && detailShown && !painted)
            return lastPaint;
        if (clock.elapsed() > timeoutMs)
            return std::nullopt;
    }
}

std::optional<double> ScannerKeys::typeAndWait(const QString& code, int timeoutMs) {
    enters_ = 0;
    detailPainted_ = gridPainted_ = false;
    QElapsedTimer clock;
    clock.start();
    post(code);
    const auto ms = runUntilShown(1, clock, timeoutMs);
    gridPaints_ += gridPainted_;
    return ms;
}

bool ScannerKeys::typeAhead(const QStringList& codes, int timeoutMs) {
    if (codes.isEmpty())
        return true;
    enters_ = 0;
    detailPainted_ = gridPainted_ = false;
    ahead_ = codes.mid(1);
    QElapsedTimer clock;
    clock.start();
    post(codes.first());
    return runUntilShown(int(codes.size()), clock, timeoutMs).has_value();
}

} // namespace tarvo::bench
