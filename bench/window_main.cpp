// tarvo-bench-window: a bare Qt window of the main screen's size, for the
// start-up limit. On its first paint it prints "shown rss=KB" and ends.

#include "shown_report.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setGeometry(4, 30, 449, 672);
    tarvo::bench::ShownReport report([] { return QByteArray("bare"); });
    window.installEventFilter(&report);
    window.show();
    return app.exec();
}
