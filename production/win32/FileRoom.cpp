#include "production/FileRoom.h"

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
    return space.available;
}

} // namespace kvw::production
