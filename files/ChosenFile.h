#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kvw {

// Where a HEX conversion leaves its image, in the program folder, as a record of the last one.
inline constexpr const char* kTempImageName = "KVW7310_Temp.bin";

enum class FileKind { Binary, IntelHex, SRecord, Elf, Unknown };

// A format that files are loaded from, with the name endings that choose it.
struct FileFormat {
    FileKind kind;
    const char* name; // as the messages name the format
    const char* endings; // separated by spaces, as the file dialogs list them
};

inline constexpr FileFormat kFileFormats[] = {
    { FileKind::Binary, "binary", ".bin" },
    { FileKind::IntelHex, "Intel HEX", ".hex" },
    { FileKind::SRecord, "Motorola S-record", ".srec .s19 .s28 .s37 .mot .s" },
    { FileKind::Elf, "ELF", ".elf .axf .out" },
};

const FileFormat& FormatOf(FileKind kind);

// Put beside the messages that name only binary and Intel HEX: " Also read: " and the others.
std::string OtherFormatsNote();

// The name of a chosen file without its folder, in lower case, as the messages show it.
std::string LowerFileName(const std::string& path);

// A name that holds ".bin" or ".hex" from its second character on is binary or Intel HEX, ".bin"
// winning; any other is told by how it ends.
FileKind KindOf(const std::string& lowerName);

// At most maximum bytes from the start of the file; nullopt when it cannot be opened.
std::optional<std::vector<uint8_t>> ReadFilePrefix(const std::string& path, uint32_t maximum);

// Creates or truncates the file with the bytes; false when that failed.
bool WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes);

} // namespace kvw
