// tarvo-bench-station FOLDER [--load ORDERFILE INDEXFILE]: the station
// program as it starts, with every screen of the start-up answered at once by
// its default (the pending order is resumed), so that what is timed is the
// computer's part of the start-up. --load then imports an order and fetches
// every line of the list, as scrolling it to the end does. On the main
// screen's first paint it prints "shown rows=N order=N boxes=N kinds=...
// scroll=MS rss=KB" and ends; MS is the time the fetching of the lines took.

#include "bench_data.h"
#include "gui/main/tarvo_main.h"
#include "gui/platform/module_sound.h"
#include "shown_report.h"

#include <QApplication>
#include <QElapsedTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool load = args.size() == 5 && args[2] == u"--load";
    if (args.size() != 2 && !load) {
        std::fputs("usage: tarvo-bench-station FOLDER [--load ORDERFILE INDEXFILE]\n", stderr);
        return 2;
    }
    tarvo::bench::AutoPrompt prompt;
    tarvo::ui::ModuleSound sound;
    tarvo::ui::TarvoMain mainScreen(prompt, sound);
    mainScreen.startUp(args[1]);
    tarvo::Station& station = mainScreen.station();
    QElapsedTimer scrolling;
    if (load) {
        if (!station.loadOrderDetail(args[3], args[4]))
            return 1;
        mainScreen.enableDetails();
        // The picker scrolls the list to its end: every line is read.
        scrolling.start();
        for (int row = 0; row < station.lines.rowCount(); ++row)
            (void)station.lines.data(station.lines.index(row, 0));
    }
    const qint64 scrollMs = scrolling.isValid() ? scrolling.elapsed() : 0;
    tarvo::bench::ShownReport report([&] {
        return "rows=" + QByteArray::number(station.lines.rowCount()) +
               " order=" + QByteArray::number(station.state.orderNumber) +
               " boxes=" + QByteArray::number(prompt.boxes.size()) + ' ' +
               tarvo::bench::widgetKinds(mainScreen) + " scroll=" + QByteArray::number(scrollMs);
    });
    mainScreen.installEventFilter(&report);
    mainScreen.show();
    return app.exec();
}
