#include "host/host_wait.h"

#include <atomic>

namespace tarvo::host {

namespace {
std::atomic<HostWaiter*> installed{nullptr};
// Set on the thread that runs a call: a host call inside it runs at once.
thread_local bool insideHostCall = false;
} // namespace

void setHostWaiter(HostWaiter* waiter) {
    installed = waiter;
}

namespace detail {

HostWaiter* activeWaiter() {
    return insideHostCall ? nullptr : installed.load();
}

void runAsHostCall(const std::function<void()>& call) {
    const bool outer = insideHostCall;
    insideHostCall = true;
    call();
    insideHostCall = outer;
}

} // namespace detail

} // namespace tarvo::host
