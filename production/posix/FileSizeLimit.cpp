#include "production/FileRoom.h"

#include <sys/resource.h>

namespace kvw::production {

std::optional<uint64_t> FileSizeLimit()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    return limit.rlim_cur;
}

} // namespace kvw::production
