/*
 * Tells a chosen file's format from its name, and reads and writes whole runs of bytes. KindOf
 * compares letter case as it stands, so it relies on a name that LowerFileName has lowered.
 */
#include "files/ChosenFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "document/ValueText.h"
#include "platform/FilePath.h"

namespace kvw {

std::string LowerFileName(const std::string& path)
{
    return LowerCase(Utf8FromPath(PathFromUtf8(path).filename()));
}

FileKind KindOf(const std::string& lowerName)
{
    auto containsFromSecond = [&](const char* extension) { return lowerName.find(extension, 1) != std::string::npos; };
    // These tests come before the endings, so "a.bin.hex" is binary and "a.hex.bak" is Intel HEX.
    if (containsFromSecond(".bin"))
        return FileKind::Binary;
    if (containsFromSecond(".hex"))
        return FileKind::IntelHex;
    for (const FileFormat& format : kFileFormats) {
        std::string_view endings = format.endings;
        while (!endings.empty()) {
            const std::string_view ending = endings.substr(0, endings.find(' '));
            // The size test refuses a name that is nothing but the ending, such as ".elf".
            if (lowerName.size() > ending.size() && lowerName.ends_with(ending))
                return format.kind;
            // Drops the ending and the space after it; the minimum covers the last ending, which
            // has no space.
            endings.remove_prefix(std::min(endings.size(), ending.size() + 1));
        }
    }
    return FileKind::Unknown;
}

const FileFormat& FormatOf(FileKind kind)
{
    for (const FileFormat& format : kFileFormats)
        if (format.kind == kind)
            return format;
    // Unknown has no row in the table, so it gets the binary one.
    return kFileFormats[0];
}

std::string OtherFormatsNote()
{
    std::string note;
    for (const FileFormat& format : kFileFormats) {
        if (format.kind == FileKind::Binary || format.kind == FileKind::IntelHex)
            continue;
        note += std::string(note.empty() ? " Also read: " : ", ") + format.name + " (" + format.endings + ")";
    }
    return note + ".";
}

std::optional<std::vector<uint8_t>> ReadFilePrefix(const std::string& path, uint32_t maximum)
{
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<uint8_t> bytes(maximum);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(maximum));
    // A file shorter than maximum also sets the stream's fail state, so the count read decides:
    // 100 bytes of a possible 4096 give a vector of 100.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

bool WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes)
{
    std::ofstream out(PathFromUtf8(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write leaves the stream failed, and flushing brings out errors of bytes
    // still buffered, so this one test covers all three.
    return static_cast<bool>(out.flush());
}

} // namespace kvw
