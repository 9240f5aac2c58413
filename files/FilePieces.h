#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kvw {

// Text files are read in pieces of this size, so a large one is never in memory whole.
inline constexpr size_t kFilePiece = 1 << 17;

enum class PiecesRead { Done, Stopped, Unreadable };

// Hands every piece of the file to take in order until take returns false (Stopped); Unreadable
// when the file could not be opened or read.
PiecesRead ReadFileInPieces(const std::string& path, const std::function<bool(std::string_view)>& take);

// The size of a regular file, to reserve for its image; 0 for anything else, such as a pipe.
uint64_t RegularFileSize(const std::string& path);

} // namespace kvw
