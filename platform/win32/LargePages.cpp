#include "platform/LargePages.h"

namespace kvw {

// Large pages on Windows need a privilege that a user's program does not hold.
void PreferLargePages(void*, size_t)
{
}

} // namespace kvw
