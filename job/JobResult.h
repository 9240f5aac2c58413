#pragma once

#include <optional>
#include <string>
#include <utility>

namespace kvw::job {

// What kind of failure a job, a key or a signature met; callers decide on this, never on the
// words beside it.
enum class JobFailure {
    None,
    CannotRead, // a file could not be opened or read
    CannotWrite, // a file could not be written
    BadFormat, // the text is not a job, a key or a signature of the kind asked for
    UnknownChip, // the catalogue has no such chip
    ImageRefused, // the image does not load for the chip
    Mismatch, // a file is not the one the job was made with
    Unsigned, // a trusted key is set and the job has no signature
    OtherKey, // the signature was made by another key than the trusted one
    BadSignature, // the signature does not verify: the job changed after signing, or it is damaged
};

// A value, or the kind of failure that left none and its words for the user.
template <typename T> class [[nodiscard]] JobResult {
public:
    JobResult(T value)
        : value_(std::move(value))
    {
    }
    static JobResult Failure(JobFailure kind, std::string text)
    {
        JobResult result;
        result.kind_ = kind;
        result.text_ = std::move(text);
        return result;
    }
    // Another result's failure, passed on as it is.
    template <typename U> static JobResult FailureOf(const JobResult<U>& failed)
    {
        return Failure(failed.kind(), failed.text());
    }

    bool ok() const { return value_.has_value(); }
    const T& value() const { return *value_; }
    T& value() { return *value_; }
    JobFailure kind() const { return kind_; }
    const std::string& text() const { return text_; }

private:
    JobResult() = default;

    std::optional<T> value_;
    JobFailure kind_ = JobFailure::None;
    std::string text_;
};

struct Done { };
using JobStatus = JobResult<Done>;

inline JobStatus JobOk()
{
    return Done {};
}

} // namespace kvw::job
