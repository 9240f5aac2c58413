#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kvw {

// Paths are UTF-8.

// The whole content of a file; nullopt when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// How far a replaced file is kept safe.
enum class Replacement {
    // Synced to the disk before and after the rename: after a power loss the file holds either
    // its previous content or the new one.
    Durable,
    // Renamed over path unsynced, as the system's own tools write: a program that crashes or is
    // stopped leaves the previous content or the new one whole, but a power loss soon after may
    // leave the new file short or empty.
    Atomic,
};

// Replaces the file in one step: the bytes go to path + ".tmp" and are renamed over path, so a
// failure at any point leaves the previous file as it was.
bool ReplaceWholeFile(const std::string& path, std::string_view bytes, Replacement replacement = Replacement::Durable);

// Removes the temporary file that a ReplaceWholeFile of path cut short by a crash left behind.
void RemoveStrayTemporary(const std::string& path);

} // namespace kvw
