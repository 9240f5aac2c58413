#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kvw {

// Paths are UTF-8.

// The whole content of a file; nullopt when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Replaces the file in one step: the bytes go to path + ".tmp", are synced to disk and renamed
// over path, so a failure at any point leaves the previous file as it was.
bool ReplaceWholeFile(const std::string& path, std::string_view bytes);

// Removes the temporary file that a ReplaceWholeFile of path cut short by a crash left behind.
void RemoveStrayTemporary(const std::string& path);

} // namespace kvw
