#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kvw {

class Prompts;

enum class CommandFileStatus { Loaded, CannotOpen, BadFormat };

struct CommandFile {
    CommandFileStatus status = CommandFileStatus::CannotOpen;
    std::vector<uint8_t> packet; // the N bytes to place; empty unless Loaded
    int sendCount = 0; // N - 2: the packet's first bytes that go to the Writer
};

// Only the first 500 bytes of a command file count, up to the first zero byte.
inline constexpr size_t kCommandFileLimit = 500;

// Reads a command file's text: the value list is N, two header values and the N packet bytes;
// N must be the number of line feeds minus 2.
CommandFile ParseCommandFile(std::string_view text);

CommandFile ReadCommandFile(const std::string& path);

// Places the packet of the file at path into destination (kPacketLimit bytes) and sets sendCount
// to the number of bytes to send. On failure shows its message and leaves both alone.
CommandFileStatus LoadCommandFile(
    const std::string& path, std::span<uint8_t> destination, Prompts& prompts, size_t& sendCount);

} // namespace kvw
