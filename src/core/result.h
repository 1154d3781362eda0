#pragma once

#include "core/failure.h"

#include <optional>
#include <type_traits>
#include <utility>

namespace tarvo {

// What an operation that can fail gives back: its value, or the failure that
// stopped it. Result<void> carries only the failure.
//
//     Result<QStringList> names = listFiles(folder, pattern);
//     if (!names)
//         return names.failure();
template <typename T = void> class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure failure) : failure_(std::move(failure)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }

    T& value() & { return *value_; }
    const T& value() const& { return *value_; }
    T&& value() && { return std::move(*value_); }
    T& operator*() & { return *value_; }
    const T& operator*() const& { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    // The value, or the fallback after a failure.
    T valueOr(T fallback) const { return ok() ? *value_ : std::move(fallback); }

    // The failure; empty after a success.
    const Failure& failure() const { return failure_; }

private:
    std::optional<T> value_;
    Failure failure_;
};

template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : ok_(false), failure_(std::move(failure)) {}

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const Failure& failure() const { return failure_; }

private:
    bool ok_ = true;
    Failure failure_;
};

// A failure of one named step of a host operation: which step failed (the
// word the messages show, such as "Rename" or "Copy") and the system's error.
struct StepFailure {
    QString step;
    Failure failure;
};

} // namespace tarvo
