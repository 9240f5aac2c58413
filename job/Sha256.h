#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kvw::job {

// The SHA-256 of bytes, as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

// The SHA-256 of a file's bytes; nothing when it cannot be read.
std::optional<std::string> FileSha256(const std::string& path);

} // namespace kvw::job
