#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvw {

enum class FirmwareStatus {
    Read,
    UnknownKind, // the name tells no format
    Refused, // the file could not be opened or read, or its reader refused it; message says why
};

struct FirmwareFile {
    FirmwareStatus status = FirmwareStatus::Refused;
    std::string message; // the user's text when not Read
    std::vector<uint8_t> bytes; // at most kFirmwareLimit (64 KB); empty unless Read
};

// A chosen firmware file: the first 64 KB of a binary file, or the image of a file of any other
// format filled with 0xFF, which is also left in imageFolder (ending in '/') as the temporary
// image. The kind is told by the lower-cased name. A file that holds no data is an empty
// firmware, as an empty binary file is; a content that is another format's is refused.
FirmwareFile ReadFirmwareFile(const std::string& path, const std::string& imageFolder);

} // namespace kvw
