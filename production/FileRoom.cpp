/*
 * Asks the file's directory, not the file, for the free space, so the file need not exist yet,
 * then lowers that to what the process's size limit leaves.
 */
#include "production/FileRoom.h"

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
    if (std::optional<uint64_t> limit = FileSizeLimit()) {
        uintmax_t size = std::filesystem::file_size(file, error);
        // The size is capped at the limit, so limit 1000 and size 1200 leave 0 instead of
        // wrapping; a size that cannot be read counts as 0.
        room = std::min<uint64_t>(room, *limit - (error ? 0 : std::min<uint64_t>(size, *limit)));
    }
    return room;
}

} // namespace kvw::production
