#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/ChosenFile.h"

namespace kvw {

enum class ImageStatus {
    Loaded,
    UnknownKind, // the name tells no format
    CannotOpen, // the file could not be opened or read
    NoData, // the file holds no data, or its content is not its format's
    OtherFormat, // the content is plainly another format's
    Malformed, // a record, a header or a section breaks the format
    OutsideChip, // data beyond the chip's end or below the base
    OutOfMemory,
};

// What a file is read for.
struct ImageRequest {
    uint32_t limit = 0; // the chip's size in bytes
    uint8_t fill = 0xFF; // the gaps between a file's data
    std::optional<uint64_t> base; // the file address of chip address 0; 0 when not given
};

// The flat image of a target file: byte i is chip address i, the gaps and the range below the
// first data filled. A binary file is its first limit bytes: it carries no addresses, so its first
// byte is chip address 0 whatever the base. message is the user's text for a refusal. image is
// empty unless Loaded, but for NoData, where it holds what the records gave: the fill up to a data
// record of no bytes.
struct [[nodiscard]] FirmwareImage {
    ImageStatus status = ImageStatus::Loaded;
    std::string message;
    std::vector<uint8_t> image;
    FileKind kind = FileKind::Unknown;
};

// Every format's one way in: the reader is chosen by the name, a content that is plainly another
// format's is refused naming it, and a file that holds no data is refused.
FirmwareImage ReadFirmwareImage(const std::string& path, const ImageRequest& request);

// "0x08000000" or "8000000": up to sixteen hexadecimal digits; nullopt for anything else.
std::optional<uint64_t> ParseBaseAddress(std::string_view text);

} // namespace kvw
