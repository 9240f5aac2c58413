#pragma once

#include "platform/KindedResult.h"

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

template <typename T> using JobResult = KindedResult<JobFailure, T>;

using JobStatus = JobResult<Done>;

inline JobStatus JobOk()
{
    return Done {};
}

} // namespace kvw::job
