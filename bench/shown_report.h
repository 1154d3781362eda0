#pragma once

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace tarvo::bench {

// Peak resident memory of this program so far, in kilobytes. Read from the
// memory map's own mark: the process-wide one also counts the parent that
// forked this process before it started the program.
inline long peakResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

template <typename Kind> QByteArray countOf(const QWidget& window) {
    return QByteArray::number(window.findChildren<Kind*>().size());
}

// The window's widgets by kind, as "kinds=F/L/B/E/V/W": frames (labels and
// views among them), labels, buttons, line edits, item views and all
// widgets. Read once the window is shown, when the views have made their
// parts.
inline QByteArray widgetKinds(const QWidget& window) {
    return "kinds=" + countOf<QFrame>(window) + '/' + countOf<QLabel>(window) + '/' +
           countOf<QPushButton>(window) + '/' + countOf<QLineEdit>(window) + '/' +
           countOf<QAbstractItemView>(window) + '/' + countOf<QWidget>(window);
}

// Waits for the first paint of a window, lets the event loop finish what the
// paint queued, then prints one line on stdout and ends the program. The
// process that started this one reads the time the line arrives.
class ShownReport : public QObject {
public:
    explicit ShownReport(std::function<QByteArray()> line) : line_(std::move(line)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            QTimer::singleShot(0, this, [this] {
                const QByteArray text = "shown " + line_() +
                                        " rss=" + QByteArray::number(qlonglong(peakResidentKb())) +
                                        '\n';
                std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<QByteArray()> line_;
    bool painted_ = false;
};

} // namespace tarvo::bench
