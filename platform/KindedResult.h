#pragma once

#include <optional>
#include <string>
#include <utility>

namespace kvw {

// A value, or the kind of failure that left none and its words for the user. Kind is an enum
// whose None means no failure; callers decide on the kind, never on the words beside it.
template <typename Kind, typename T> class [[nodiscard]] KindedResult {
public:
    KindedResult(T value)
        : value_(std::move(value))
    {
    }
    static KindedResult Failure(Kind kind, std::string text)
    {
        KindedResult result;
        result.kind_ = kind;
        result.text_ = std::move(text);
        return result;
    }
    // Another result's failure, passed on as it is.
    template <typename U> static KindedResult FailureOf(const KindedResult<Kind, U>& failed)
    {
        return Failure(failed.kind(), failed.text());
    }

    bool ok() const { return value_.has_value(); }
    const T& value() const { return *value_; }
    T& value() { return *value_; }
    Kind kind() const { return kind_; }
    const std::string& text() const { return text_; }

private:
    KindedResult() = default;

    std::optional<T> value_;
    Kind kind_ = Kind::None;
    std::string text_;
};

// The value of a result that has nothing to give but its success.
struct Done { };

} // namespace kvw
