#include "files/IntelHex.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>

#include "platform/FilePath.h"

namespace kvw {

namespace {

// 34 data bytes with the colon, byte count, address, type and checksum.
constexpr size_t kMaxRecordWord = 79;
constexpr size_t kHeaderBytes = 4;

enum RecordType : uint8_t {
    kData = 0x00,
    kEndOfFile = 0x01,
    kSegmentAddress = 0x02,
    kStartSegment = 0x03,
    kLinearAddress = 0x04,
    kStartLinear = 0x05,
    kIgnoredFF = 0xFF,
};

constexpr std::array<uint8_t, 256> kDigitValues = [] {
    std::array<uint8_t, 256> values {};
    for (int c = 0; c < 10; ++c)
        values['0' + c] = static_cast<uint8_t>(c);
    for (int c = 0; c < 6; ++c) {
        values['a' + c] = static_cast<uint8_t>(10 + c);
        values['A' + c] = static_cast<uint8_t>(10 + c);
    }
    return values;
}();

// The white space that separates words, as C's isspace sees it; a carriage return is one of
// them, so CR LF line ends need no special case.
constexpr std::array<bool, 256> kSeparators = [] {
    std::array<bool, 256> separators {};
    for (unsigned char c : { ' ', '\t', '\n', '\v', '\f', '\r' })
        separators[c] = true;
    return separators;
}();

bool IsSeparator(char c)
{
    return kSeparators[static_cast<unsigned char>(c)];
}

uint8_t DigitValue(char c)
{
    return kDigitValues[static_cast<unsigned char>(c)];
}

uint8_t PairValue(const char* pair)
{
    return static_cast<uint8_t>(DigitValue(pair[0]) << 4 | DigitValue(pair[1]));
}

class HexReader {
public:
    HexReader(uint32_t limit, uint8_t fillByte)
        : limit_(limit)
        , fillByte_(fillByte)
    {
    }

    // A data record gives at most one byte for two characters of text; reserving that much
    // spares the copies of a growing image, and reserved memory that is never touched costs
    // nothing.
    void Reserve(size_t textSize) { image_.reserve(std::min<uint64_t>(textSize / 2, uint64_t { limit_ } + 256)); }

    HexStatus ReadText(std::string_view text);
    std::vector<uint8_t> TakeImage() { return std::move(image_); }

private:
    HexStatus ReadRecord(std::string_view word);
    HexStatus PlaceData(uint64_t address, const char* digits, size_t count);

    uint32_t limit_;
    uint8_t fillByte_;
    uint64_t base_ = 0;
    std::vector<uint8_t> image_;
};

HexStatus HexReader::ReadText(std::string_view text)
{
    const char* cursor = text.data();
    const char* const end = cursor + text.size();
    for (;;) {
        while (cursor != end && IsSeparator(*cursor))
            ++cursor;
        if (cursor == end)
            return HexStatus::Ok;
        const char* wordStart = cursor;
        while (cursor != end && !IsSeparator(*cursor))
            ++cursor;
        if (*wordStart != ':')
            continue;
        HexStatus status = ReadRecord({ wordStart, static_cast<size_t>(cursor - wordStart) });
        if (status != HexStatus::Ok)
            return status;
    }
}

HexStatus HexReader::ReadRecord(std::string_view word)
{
    if (word.size() > kMaxRecordWord)
        return HexStatus::BadRecord;
    const char* digits = word.data() + 1;
    const size_t pairs = (word.size() - 1) / 2;
    if (pairs < kHeaderBytes)
        return HexStatus::BadRecord;
    const uint8_t count = PairValue(digits);
    const uint32_t address = PairValue(digits + 2) << 8 | PairValue(digits + 4);
    const uint8_t type = PairValue(digits + 6);
    const char* data = digits + 2 * kHeaderBytes;
    if (pairs < kHeaderBytes + count)
        return HexStatus::BadRecord;

    switch (type) {
    case kData:
        return PlaceData(base_ + address, data, count);
    case kSegmentAddress:
    case kLinearAddress: {
        if (pairs < kHeaderBytes + 2)
            return HexStatus::BadRecord;
        const uint64_t value = PairValue(data) << 8 | PairValue(data + 2);
        base_ = type == kSegmentAddress ? value << 4 : value << 16;
        return HexStatus::Ok;
    }
    case kEndOfFile:
    case kStartSegment:
    case kStartLinear:
    case kIgnoredFF:
        return HexStatus::Ok;
    default:
        return HexStatus::UnknownType;
    }
}

HexStatus HexReader::PlaceData(uint64_t address, const char* digits, size_t count)
{
    if (address > limit_)
        return HexStatus::SizeExceeded;
    const uint64_t end = address + count;
    if (image_.size() < end)
        image_.resize(end, fillByte_);
    uint8_t* out = image_.data() + address;
    for (size_t i = 0; i < count; ++i)
        out[i] = PairValue(digits + 2 * i);
    return HexStatus::Ok;
}

size_t RegularFileSize(std::FILE* file)
{
    struct stat info { };
    if (::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    return static_cast<size_t>(info.st_size);
}

// Reads a regular file in one go; anything else, or a file that grew, in chunks.
std::optional<std::string> ReadWholeFile(const std::string& path)
{
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(OpenFile(path, "rb"), &std::fclose);
    if (!file)
        return std::nullopt;
    std::string text(RegularFileSize(file.get()), '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file.get()));
    char chunk[1 << 16];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
        text.append(chunk, got);
    if (std::ferror(file.get()))
        return std::nullopt;
    return text;
}

} // namespace

const char* HexStatusMessage(HexStatus status)
{
    switch (status) {
    case HexStatus::Ok:
        return "";
    case HexStatus::UnknownType:
        return "Unkonw Intel HEX type!";
    case HexStatus::SizeExceeded:
        return "Load File Size is Exceed!";
    case HexStatus::BadRecord:
        return "Bad Intel HEX record!";
    case HexStatus::Unreadable:
        return "Can't read the Intel HEX file!";
    case HexStatus::OutOfMemory:
        return "Not enough memory for the Intel HEX image!";
    }
    return "";
}

uint8_t HexDigitValue(char c)
{
    return DigitValue(c);
}

uint32_t HexTextToNumber(std::string_view text)
{
    uint32_t value = 0;
    for (char c : text)
        value = value << 4 | DigitValue(c);
    return value;
}

HexImage IntelHexToImage(std::string_view hexText, uint32_t limit, uint8_t fillByte)
{
    try {
        HexReader reader(limit, fillByte);
        reader.Reserve(hexText.size());
        HexStatus status = reader.ReadText(hexText);
        if (status != HexStatus::Ok)
            return { status, {} };
        return { HexStatus::Ok, reader.TakeImage() };
    } catch (const std::bad_alloc&) {
        return { HexStatus::OutOfMemory, {} };
    }
}

HexImage IntelHexFileToImage(const std::string& path, uint32_t limit, uint8_t fillByte)
{
    std::optional<std::string> text = ReadWholeFile(path);
    if (!text)
        return { HexStatus::Unreadable, {} };
    return IntelHexToImage(*text, limit, fillByte);
}

} // namespace kvw
