#include "job/Sodium.h"

#include <sodium.h>

namespace kvw::job {

bool SodiumReady()
{
    // sodium_init is safe to call from several threads and again: 1 when it was ready already.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace kvw::job
