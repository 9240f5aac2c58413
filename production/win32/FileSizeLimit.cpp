#include "production/FileRoom.h"

namespace kvw::production {

// Windows sets no limit on the size of a process's files.
std::optional<uint64_t> FileSizeLimit()
{
    return std::nullopt;
}

} // namespace kvw::production
