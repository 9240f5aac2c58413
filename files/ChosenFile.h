#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kvw {

// Where a HEX conversion leaves its image, in the program folder, as a record of the last one.
inline constexpr const char* kTempImageName = "KVW7310_Temp.bin";

enum class FileKind { Binary, IntelHex, Unknown };

// The name of a chosen file without its folder, in lower case, as the messages show it.
std::string LowerFileName(const std::string& path);

// The name need only contain the extension, from its second character on; ".bin" wins.
FileKind KindOf(const std::string& lowerName);

// At most maximum bytes from the start of the file; nullopt when it cannot be opened.
std::optional<std::vector<uint8_t>> ReadFilePrefix(const std::string& path, uint32_t maximum);

// Creates or truncates the file with the bytes; false when that failed.
bool WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes);

} // namespace kvw
