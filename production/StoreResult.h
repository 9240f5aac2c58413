#pragma once

#include "platform/KindedResult.h"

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

template <typename T> using StoreResult = KindedResult<StoreFailure, T>;

using StoreStatus = StoreResult<Done>;

inline StoreStatus StoreOk()
{
    return Done {};
}

} // namespace kvw::production
