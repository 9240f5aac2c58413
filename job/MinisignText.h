#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvw::job {

inline constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
inline constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// The id that names a key in each of its signatures.
inline constexpr size_t kKeyIdBytes = 8;

// A minisign file's lines without their line ends ("\n" or "\r\n").
std::vector<std::string> TextLines(std::string_view text);

std::string Base64(const std::vector<uint8_t>& bytes);
// The bytes of a base64 line; nothing when it is not base64 or not of the size expected.
std::optional<std::vector<uint8_t>> FromBase64(const std::string& line, size_t size);

// The key id as minisign prints it: its eight bytes as one little-endian number in hexadecimal.
std::string KeyIdText(const std::vector<uint8_t>& keyId);

} // namespace kvw::job
