#pragma once

#include <optional>
#include <string>
#include <utility>

namespace kvw::production {

// A value from a store, or the reason there is none (the server cannot be reached, the disk is
// full, the numbers are used up).
template <typename T> class [[nodiscard]] StoreResult {
public:
    StoreResult(T value)
        : value_(std::move(value))
    {
    }
    static StoreResult Failure(std::string reason)
    {
        StoreResult result;
        result.error_ = std::move(reason);
        return result;
    }

    bool ok() const { return value_.has_value(); }
    const T& value() const { return *value_; }
    T& value() { return *value_; }
    const std::string& error() const { return error_; }

private:
    StoreResult() = default;

    std::optional<T> value_;
    std::string error_;
};

struct Done { };
using StoreStatus = StoreResult<Done>;

inline StoreStatus StoreOk()
{
    return Done {};
}

} // namespace kvw::production
