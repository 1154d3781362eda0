#include "gui/platform/host_wait_screen.h"

#include <QAccessible>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QThread>
#include <QWidget>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tarvo::ui {

namespace {

// How long a call runs before the screens are handed back to the event
// loop: below one frame, so that a quick share never makes them flicker.
constexpr auto quickCall = std::chrono::milliseconds(12);
// How long a step waits before it says so.
constexpr int quietMs = 300;

// The one call in flight and how its end is told to the screens' thread.
struct Call {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};

} // namespace

HostWaitScreen::HostWaitScreen(QObject* parent) : QObject(parent) {
    pool_.setMaxThreadCount(1);
    tick_.setInterval(250);
    connect(&tick_, &QTimer::timeout, this, [this] { showProgress(); });
    stepOver_.setSingleShot(true);
    stepOver_.setInterval(0);
    connect(&stepOver_, &QTimer::timeout, this, [this] { stepOver(); });
    host::setHostWaiter(this);
}

HostWaitScreen::~HostWaitScreen() {
    host::setHostWaiter(nullptr);
    pool_.waitForDone();
    delete label_;
}

void HostWaitScreen::wait(const std::function<void()>& call) {
    // A call from another thread, or from a step already waiting, runs where
    // it is made: only one host step runs at a time.
    if (QThread::currentThread() != thread() || depth_ > 0) {
        call();
        return;
    }
    Call state;
    QEventLoop loop;
    pool_.start([&] {
        call();
        // The loop hears of the end before the caller may leave and take the
        // loop away with it.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        std::lock_guard lock(state.mutex);
        state.done = true;
        state.ended.notify_all();
    });
    std::unique_lock lock(state.mutex);
    if (state.ended.wait_for(lock, quickCall, [&] { return state.done; }))
        return;
    lock.unlock();
    ++depth_;
    beginWaiting();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    endWaiting();
    --depth_;
    lock.lock();
    state.ended.wait(lock, [&] { return state.done; });
}

void HostWaitScreen::beginWaiting() {
    stepOver_.stop();
    if (!step_.isValid())
        step_.start();
    focus_ = QApplication::focusWidget();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->isEnabled()) {
            window->setEnabled(false);
            disabled_ << window;
        }
    showProgress();
    tick_.start();
}

// Enabled again at once, before the keys typed meanwhile reach the screens;
// the notice stays until the step is over.
void HostWaitScreen::endWaiting() {
    tick_.stop();
    for (const QPointer<QWidget>& window : std::as_const(disabled_))
        if (window)
            window->setEnabled(true);
    disabled_.clear();
    if (focus_ && focus_->isEnabled() && focus_->isVisible())
        focus_->setFocus(Qt::OtherFocusReason);
    stepOver_.start();
}

void HostWaitScreen::showProgress() {
    if (step_.elapsed() < quietMs)
        return;
    QWidget* window = QApplication::activeWindow();
    if (!window && !disabled_.isEmpty())
        window = disabled_.first();
    if (!window)
        return;
    if (!label_ || label_->window() != window) {
        delete label_;
        label_ = new QLabel(window);
        label_->setObjectName(QStringLiteral("hostWait"));
        label_->setAlignment(Qt::AlignCenter);
        label_->setFrameStyle(QFrame::Box | QFrame::Plain);
        label_->setMargin(12);
        label_->setAutoFillBackground(true);
        // Drawn as a live notice on a window that is disabled meanwhile.
        QPalette palette = label_->palette();
        palette.setColor(QPalette::Window, QColor(255, 255, 192));
        for (auto role : {QPalette::WindowText, QPalette::Window})
            palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
        label_->setPalette(palette);
        QFont font = label_->font();
        font.setBold(true);
        label_->setFont(font);
    }
    const qint64 seconds = step_.elapsed() / 1000;
    const QString notice = QString::fromUtf8(caption) + QStringLiteral(" %1 s").arg(seconds);
    // A screen reader hears the seconds as they are shown.
    if (label_->text() != notice) {
        label_->setText(notice);
        label_->setAccessibleName(notice);
    }
    label_->adjustSize();
    label_->move((window->width() - label_->width()) / 2,
                 (window->height() - label_->height()) / 2);
    label_->raise();
    label_->show();
}

void HostWaitScreen::stepOver() {
    step_.invalidate();
    if (label_)
        label_->hide();
}

} // namespace tarvo::ui
