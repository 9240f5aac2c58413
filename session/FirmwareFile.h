#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/IntelHex.h"

namespace kvw {

enum class FirmwareStatus {
    Read,
    UnknownKind, // the name holds neither ".bin" nor ".hex"
    CannotOpen, // the file, or the image of a HEX file, could not be opened or written
    BadHex, // the HEX reader refused the text; hexStatus says why
};

struct FirmwareFile {
    FirmwareStatus status = FirmwareStatus::CannotOpen;
    HexStatus hexStatus = HexStatus::Ok;
    std::vector<uint8_t> bytes; // at most kFirmwareLimit (64 KB); empty unless Read
};

// A chosen firmware file: the first 64 KB of a binary file, or the image of an Intel HEX file
// filled with 0xFF, which is also left in imageFolder (ending in '/') as the temporary image.
// The kind is told by the lower-cased name.
FirmwareFile ReadFirmwareFile(const std::string& path, const std::string& imageFolder);

} // namespace kvw
