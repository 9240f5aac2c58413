#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kvw::production {

// How many bytes the file at path may still grow by: the room its file system leaves this user
// and, where the system sets one, what the process's file size limit leaves above the file's
// size; none when it cannot be told.
std::optional<uint64_t> RoomToGrow(const std::string& path);

// The size past which this process may not write a file; none when the system sets no limit.
std::optional<uint64_t> FileSizeLimit();

} // namespace kvw::production
