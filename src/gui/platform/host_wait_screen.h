#pragma once

#include "host/host_wait.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

class QLabel;
class QWidget;

namespace tarvo::ui {

// Runs the station's calls to the host folder off the screens' thread. A
// call that ends within a few milliseconds is simply waited for; a longer
// one leaves the screens painting while it runs: every window is disabled
// (no second host step can start, neither by hand nor through the
// accessibility bus), keys and clicks wait until the step is over, and after
// a moment the active window shows "Waiting for the host…" with the
// seconds of the step so far. Installed for the process while it lives.
class HostWaitScreen : public QObject, public host::HostWaiter {
public:
    explicit HostWaitScreen(QObject* parent = nullptr);
    ~HostWaitScreen() override;

    void wait(const std::function<void()>& call) override;

    static constexpr char caption[] = "Waiting for the host…";

private:
    void beginWaiting();
    void endWaiting();
    void showProgress();
    void stepOver();

    QThreadPool pool_;
    QTimer tick_;
    QTimer stepOver_;
    QElapsedTimer step_;
    QPointer<QLabel> label_;
    QList<QPointer<QWidget>> disabled_;
    QPointer<QWidget> focus_;
    int depth_ = 0;
};

} // namespace tarvo::ui
