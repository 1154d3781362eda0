#pragma once

#include <functional>
#include <optional>
#include <type_traits>

namespace tarvo::host {

// How the station waits for the host folder. A call to a share can take
// seconds when the link is slow or the server gone; the screens install a
// waiter that runs each call off their thread and keeps painting meanwhile.
// Without one (tools, tests of the operations) a call runs where it is made.
class HostWaiter {
public:
    virtual ~HostWaiter() = default;
    // Runs `call` and returns once it has ended.
    virtual void wait(const std::function<void()>& call) = 0;
};

// The waiter of this process; null for none.
void setHostWaiter(HostWaiter* waiter);

namespace detail {
HostWaiter* activeWaiter();
// Runs the call as the waiter's work: calls made inside it run at once.
void runAsHostCall(const std::function<void()>& call);
} // namespace detail

// Runs one call to the host folder (file system work only: no prompt, no
// database, no widget) through the waiter, and returns its result. The same
// runs a long step of the station's own, such as an order's import, off the
// screens' thread: one that shows nothing and works on the database only
// through a connection it opens and closes itself.
template <typename Call> auto onHost(Call&& call) -> decltype(call()) {
    using Result = decltype(call());
    HostWaiter* waiter = detail::activeWaiter();
    if (!waiter)
        return call();
    if constexpr (std::is_void_v<Result>) {
        waiter->wait([&] { detail::runAsHostCall(call); });
    } else {
        std::optional<Result> result;
        waiter->wait([&] { detail::runAsHostCall([&] { result.emplace(call()); }); });
        return std::move(*result);
    }
}

} // namespace tarvo::host
