#include "production/FileRoom.h"

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>

#include "platform/FilePath.h"

namespace kvw::production {

std::optional<uint64_t> RoomToGrow(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path file = PathFromUtf8(path);
    std::filesystem::space_info space
        = std::filesystem::space(file.parent_path().empty() ? "." : file.parent_path(), error);
    if (error)
        return std::nullopt;
    uint64_t room = space.available;
    rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        uintmax_t size = std::filesystem::file_size(file, error);
        uint64_t below = error ? limit.rlim_cur : limit.rlim_cur - std::min<uintmax_t>(size, limit.rlim_cur);
        room = std::min<uint64_t>(room, below);
    }
    return room;
}

} // namespace kvw::production
