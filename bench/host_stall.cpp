#include "host_stall.h"

#include "bench_data.h"
#include "device/sound_cue.h"
#include "gui/main/tarvo_main.h"
#include "gui/platform/host_wait_screen.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <chrono>

namespace tarvo::bench {

namespace {

using Clock = std::chrono::steady_clock;

// How long the watch goes on after the claim: the order is painted and the
// list is read through well within it.
constexpr int settleMs = 1000;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// A share that answers each file call late: the delay runs where the call
// runs, off the screen's thread.
class LateHost : public host::HostWaiter {
public:
    LateHost(host::HostWaiter& inner, int lateMs) : inner_(inner), lateMs_(lateMs) {}
    void wait(const std::function<void()>& call) override {
        ++calls;
        inner_.wait([&] {
            QThread::msleep(lateMs_);
            call();
        });
    }
    int calls = 0;

private:
    host::HostWaiter& inner_;
    int lateMs_;
};

// The longest gap between two turns of the event loop while it watches.
class StallWatch {
public:
    StallWatch() {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { turn(); });
    }
    void start() {
        last_ = Clock::now();
        longest_ = 0;
        timer_.start();
    }
    double stop() {
        turn();
        timer_.stop();
        return longest_;
    }

private:
    void turn() {
        const auto now = Clock::now();
        longest_ = std::max(longest_, msBetween(last_, now));
        last_ = now;
    }
    QTimer timer_;
    Clock::time_point last_;
    double longest_ = 0;
};

} // namespace

std::optional<HostStall> measureHostStall(const QString& folder, int lines, int lateMs,
                                          QString* error) {
    const QString host = folder + QStringLiteral("/host/");
    const QString station = folder + QStringLiteral("/station/");
    for (const char* sub : {"OUT", "PND", "RTN"})
        QDir().mkpath(host + QLatin1String(sub));
    GeneratedOrder order;
    if (!writeOrder(host + QStringLiteral("OUT/"), pairBaseName(808080, 1, 1, QStringLiteral("2")),
                    808080, lines, order, error) ||
        !makeStationFolder(station, host, error))
        return std::nullopt;
    // The host queues the order file under ".ORD".
    if (!QFile::rename(order.orderFile, order.orderFile.chopped(4) + QStringLiteral(".ORD"))) {
        *error = QStringLiteral("cannot queue ") + order.orderFile;
        return std::nullopt;
    }

    AutoPrompt prompt;
    device::SilentCue sound;
    ui::TarvoMain screen(prompt, sound);
    screen.startUp(station);
    screen.show();
    QCoreApplication::processEvents();
    auto* getOrder = screen.findChild<QPushButton*>(QStringLiteral("cmdGetOrder"));
    auto* accept = screen.findChild<QPushButton*>(QStringLiteral("Command10"));
    if (!getOrder || !accept) {
        *error = QStringLiteral("the main screen has no Get Order or ACCEPT");
        return std::nullopt;
    }
    ui::HostWaitScreen waiter;
    LateHost late(waiter, lateMs);
    host::setHostWaiter(&late);
    HostStall stall;
    StallWatch watch;
    const int callsBefore = late.calls;
    watch.start();
    getOrder->click();
    QCoreApplication::processEvents();
    const auto start = Clock::now();
    accept->click();
    stall.claimMs = msBetween(start, Clock::now());
    // The screen then paints the order, and the list reads what it left
    // for the turns after that: the watch goes on through them.
    QEventLoop settling;
    QTimer::singleShot(settleMs, &settling, &QEventLoop::quit);
    settling.exec();
    stall.longestMs = watch.stop();
    stall.hostCalls = late.calls - callsBefore;
    host::setHostWaiter(nullptr);
    if (screen.station().state.orderNumber != 808080) {
        *error = QStringLiteral("the order was not claimed: ") + prompt.boxes.join(u'\n');
        return std::nullopt;
    }
    return stall;
}

} // namespace tarvo::bench
