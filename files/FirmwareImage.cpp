/*
 * Turns a file into a flat chip image or into a refusal with a message for the user. The file's
 * name picks the format, and an unknown one is refused before the file is opened. Binary files are
 * taken as they are; for the others the first bytes are checked for a different format, then the
 * format's reader fills an ImageBuilder. The builder's own status is weighed before a reader's
 * complaint, so data outside the chip is reported in preference to a later format fault. Running
 * out of memory along the way also becomes a refusal.
 */
#include "files/FirmwareImage.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "files/ElfImage.h"
#include "files/HexDigits.h"
#include "files/ImageBuilder.h"
#include "files/IntelHex.h"
#include "files/SRecord.h"

namespace kvw {

namespace {

// The longest magic takes four bytes; the rest leaves room for white space before the first text
// record.
constexpr uint32_t kSniffedBytes = 16;

struct Magic {
    std::string_view bytes;
    const char* what;
};

// Formats whose first bytes say what they are.
constexpr Magic kMagics[] = {
    { "\x7F"
      "ELF",
        "an ELF file" },
    { "\x89PNG", "a PNG image" },
    { "PK\x03\x04", "a zip archive" },
    { "\x1F\x8B", "a gzip archive" },
    { "%PDF", "a PDF document" },
    { "\xFF\xD8\xFF", "a JPEG image" },
};

// What the first bytes plainly are, when that is not the expected format; nullptr otherwise.
const char* OtherFormatIn(std::string_view head, FileKind expected)
{
    // A binary magic settles the matter at once. An ELF file is no surprise when ELF is expected,
    // but is named when the file should hold HEX or S-records.
    for (const Magic& magic : kMagics)
        if (head.starts_with(magic.bytes))
            return expected == FileKind::Elf && magic.bytes.starts_with("\x7F") ? nullptr : magic.what;
    const size_t first = head.find_first_not_of(" \t\r\n");
    // Both the marker and the character after it are needed. This also covers an empty or blank
    // head, which is left for the format's reader to judge.
    if (first == std::string_view::npos || first + 1 >= head.size())
        return nullptr;
    const char c = head[first];
    // The digit keeps ordinary text from being taken for records: "S1" counts as an S-record,
    // "Some" does not.
    const bool digitNext = (kHexDigits[static_cast<unsigned char>(head[first + 1])] & kNotHexDigit) == 0;
    if (c == 'S' && digitNext && expected != FileKind::SRecord)
        return "Motorola S-records";
    if (c == ':' && digitNext && expected != FileKind::IntelHex)
        return "Intel HEX";
    return nullptr;
}

class ImageReading {
public:
    ImageReading(const std::string& path, const ImageRequest& request)
        : path_(path)
        , name_(LowerFileName(path))
        , kind_(KindOf(name_))
        , request_(request)
    {
    }

    FirmwareImage Read();

private:
    FirmwareImage Refused(ImageStatus status, const std::string& message) const
    {
        return { status, message, {}, kind_ };
    }
    FirmwareImage CannotOpen() const { return Refused(ImageStatus::CannotOpen, "OPEN " + name_ + " FILE FAIL!"); }
    FirmwareImage CannotLoad(ImageStatus status, const std::string& what) const
    {
        return Refused(status, "Cannot load " + name_ + ": " + what);
    }
    FirmwareImage ReadBinary() const;
    FirmwareImage ReadAddressed();
    FirmwareImage Built(ImageBuilder& builder) const;

    // The order of these fields matters: they are initialised as declared, and kind_ is worked out
    // from name_.
    std::string path_;
    std::string name_;
    FileKind kind_;
    ImageRequest request_;
};

FirmwareImage ImageReading::Read()
{
    if (kind_ == FileKind::Unknown)
        return Refused(ImageStatus::UnknownKind,
            "Cannot open " + name_ + ": only binary (.bin) and Intel HEX (.hex) files can be loaded."
                + OtherFormatsNote());
    // The image and the file buffers are allocated inside this block, so a failed allocation in a
    // reader ends here and not in the caller.
    try {
        return kind_ == FileKind::Binary ? ReadBinary() : ReadAddressed();
    } catch (const std::bad_alloc&) {
        return Refused(ImageStatus::OutOfMemory, "Not enough memory for the image of " + name_ + "!");
    }
}

FirmwareImage ImageReading::ReadBinary() const
{
    // The fill and the base play no part here, as the bytes go into the image from chip address 0
    // without gaps.
    std::optional<std::vector<uint8_t>> bytes = ReadFilePrefix(path_, request_.limit);
    if (!bytes)
        return CannotOpen();
    if (bytes->empty())
        return CannotLoad(ImageStatus::NoData, "the file holds no data.");
    return { ImageStatus::Loaded, {}, std::move(*bytes), kind_ };
}

FirmwareImage ImageReading::ReadAddressed()
{
    // This is a separate read of the file's start; the reader chosen below opens the path again
    // from the beginning.
    std::optional<std::vector<uint8_t>> head = ReadFilePrefix(path_, kSniffedBytes);
    if (!head)
        return CannotOpen();
    const std::string_view headText(reinterpret_cast<const char*>(head->data()), head->size());
    if (const char* other = OtherFormatIn(headText, kind_))
        return CannotLoad(
            ImageStatus::OtherFormat, std::string("the file is ") + other + ", not " + FormatOf(kind_).name + ".");

    ImageBuilder builder({ .limit = request_.limit,
        .fill = request_.fill,
        .base = request_.base.value_or(0),
        .recordsRunPastLimit = kind_ == FileKind::IntelHex });
    if (kind_ == FileKind::IntelHex) {
        const HexStatus status = ReadIntelHexFile(path_, builder);
        if (status == HexStatus::Unreadable)
            return CannotOpen();
        // When the builder has refused data, the reader's status is passed over and Built explains
        // the refusal with the address range.
        if (status != HexStatus::Ok && builder.Status() == PlaceStatus::Ok)
            return Refused(ImageStatus::Malformed, std::string(HexStatusMessage(status)));
        return Built(builder);
    }
    const ReadOutcome outcome
        = kind_ == FileKind::SRecord ? ReadSRecordFile(path_, builder) : ReadElfFile(path_, builder);
    if (outcome.status == ReadStatus::Unreadable)
        return CannotOpen();
    // Data outside the chip came before any later fault.
    if (outcome.status == ReadStatus::Malformed && builder.Status() == PlaceStatus::Ok)
        return CannotLoad(ImageStatus::Malformed, outcome.problem + ".");
    return Built(builder);
}

FirmwareImage ImageReading::Built(ImageBuilder& builder) const
{
    // Before any record the lowest address is above the highest, so this text makes sense only in
    // the refusals, which need at least one record.
    const std::string range = AddressText(builder.LowestAddress()) + "-" + AddressText(builder.HighestAddress());
    switch (builder.Status()) {
    case PlaceStatus::Ok:
        if (!builder.HasData()) {
            FirmwareImage empty = CannotLoad(ImageStatus::NoData, "the file holds no data.");
            // Records of no bytes can still have stretched the image with fill, and that is handed
            // over even though the file is refused.
            empty.image = builder.TakeImage();
            return empty;
        }
        return { ImageStatus::Loaded, {}, builder.TakeImage(), kind_ };
    case PlaceStatus::BelowBase:
        return CannotLoad(ImageStatus::OutsideChip,
            "its data lie at " + range + ", below the base address " + AddressText(request_.base.value_or(0)) + ".");
    case PlaceStatus::BeyondLimit:
        break;
    }
    const std::string hint = request_.base
        ? "with the base address " + AddressText(*request_.base) + " that is beyond the chip's "
        : "beyond the chip's ";
    // The lowest address is offered as the base because it moves the data to the chip's start.
    // Data at 0x08000000-0x08000FFF are beyond a chip of 0x10000 bytes, but with the base
    // 0x08000000 they fill chip addresses 0 to 0xFFF.
    return Refused(ImageStatus::OutsideChip,
        "Load File Size is Exceed! (" + name_ + ": its data lie at " + range + ", " + hint + AddressText(request_.limit)
            + " bytes; give the base address, the file address of chip address 0, such as "
            + AddressText(builder.LowestAddress()) + ")");
}

} // namespace

FirmwareImage ReadFirmwareImage(const std::string& path, const ImageRequest& request)
{
    return ImageReading(path, request).Read();
}

std::optional<uint64_t> ParseBaseAddress(std::string_view text)
{
    if (text.starts_with("0x") || text.starts_with("0X"))
        text.remove_prefix(2);
    // Tested after the prefix is gone, so "0x" alone is refused. Sixteen digits of four bits fill
    // the 64-bit value exactly, so the shift below loses nothing.
    if (text.empty() || text.size() > 16)
        return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        const uint8_t digit = kHexDigits[static_cast<unsigned char>(c)];
        if (digit == kNotHexDigit)
            return std::nullopt;
        value = value << 4 | digit;
    }
    return value;
}

} // namespace kvw
