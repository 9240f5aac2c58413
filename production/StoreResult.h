#pragma once

#include <optional>
#include <string>
#include <utility>

namespace kvw::production {

// What kind of failure a store met; callers decide on this, never on the words beside it.
enum class StoreFailure {
    None,
    Unreachable, // the line's server does not answer
    Refused, // this build cannot use the store
    Full, // the disk has no room for the row
    Corrupt, // the database file is damaged or is none
    UsedUp, // the series has no number left that the stamp can hold
    Failed, // any other failure of the database
};

// A value from a store, or the kind of failure that left none and its words for the user.
template <typename T> class [[nodiscard]] StoreResult {
public:
    StoreResult(T value)
        : value_(std::move(value))
    {
    }
    static StoreResult Failure(StoreFailure kind, std::string text)
    {
        StoreResult result;
        result.kind_ = kind;
        result.text_ = std::move(text);
        return result;
    }
    // Another result's failure, passed on as it is.
    template <typename U> static StoreResult FailureOf(const StoreResult<U>& failed)
    {
        return Failure(failed.kind(), failed.text());
    }

    bool ok() const { return value_.has_value(); }
    const T& value() const { return *value_; }
    T& value() { return *value_; }
    StoreFailure kind() const { return kind_; }
    const std::string& text() const { return text_; }

private:
    StoreResult() = default;

    std::optional<T> value_;
    StoreFailure kind_ = StoreFailure::None;
    std::string text_;
};

struct Done { };
using StoreStatus = StoreResult<Done>;

inline StoreStatus StoreOk()
{
    return Done {};
}

} // namespace kvw::production
