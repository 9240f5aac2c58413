#include "files/IntelHex.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>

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

// Reads HEX text given in pieces of any size: a word cut by the end of a piece is kept until
// the next piece completes it, so a file never needs to be in memory whole.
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
    void Reserve(uint64_t textSize) { image_.reserve(std::min<uint64_t>(textSize / 2, uint64_t { limit_ } + 256)); }

    HexStatus ReadPiece(std::string_view piece);
    // The text has ended: a word still open is complete.
    HexStatus Finish();
    std::vector<uint8_t> TakeImage() { return std::move(image_); }

private:
    HexStatus ReadWord(std::string_view word);
    HexStatus ReadRecord(std::string_view word);
    HexStatus PlaceData(uint64_t address, const char* digits, size_t count);

    uint32_t limit_;
    uint8_t fillByte_;
    uint64_t base_ = 0;
    std::vector<uint8_t> image_;
    // The start of a word that the last piece cut off; a record word longer than this is bad
    // whatever follows, so no more of it is kept.
    std::string openWord_;
    bool wordOpen_ = false;
};

HexStatus HexReader::ReadPiece(std::string_view piece)
{
    const char* cursor = piece.data();
    const char* const end = cursor + piece.size();
    if (wordOpen_) {
        const char* wordEnd = std::find_if(cursor, end, IsSeparator);
        openWord_.append(cursor, std::min<size_t>(wordEnd - cursor, kMaxRecordWord + 1 - openWord_.size()));
        if (wordEnd == end)
            return HexStatus::Ok;
        cursor = wordEnd;
        HexStatus status = Finish();
        if (status != HexStatus::Ok)
            return status;
    }
    for (;;) {
        while (cursor != end && IsSeparator(*cursor))
            ++cursor;
        if (cursor == end)
            return HexStatus::Ok;
        const char* wordStart = cursor;
        while (cursor != end && !IsSeparator(*cursor))
            ++cursor;
        if (cursor == end) {
            wordOpen_ = true;
            openWord_.assign(wordStart, std::min<size_t>(cursor - wordStart, kMaxRecordWord + 1));
            return HexStatus::Ok;
        }
        HexStatus status = ReadWord({ wordStart, static_cast<size_t>(cursor - wordStart) });
        if (status != HexStatus::Ok)
            return status;
    }
}

HexStatus HexReader::Finish()
{
    if (!wordOpen_)
        return HexStatus::Ok;
    wordOpen_ = false;
    return ReadWord(openWord_);
}

// Only words that begin with a colon are records; anything else between them is passed over.
HexStatus HexReader::ReadWord(std::string_view word)
{
    return word.front() == ':' ? ReadRecord(word) : HexStatus::Ok;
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

// What to reserve for the image's text: the size of a regular file, nothing for a pipe.
uint64_t RegularFileSize(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path name = PathFromUtf8(path);
    if (!std::filesystem::is_regular_file(name, error))
        return 0;
    const uintmax_t size = std::filesystem::file_size(name, error);
    return error ? 0 : static_cast<uint64_t>(size);
}

HexStatus ReadFileInPieces(std::FILE* file, HexReader& reader)
{
    std::vector<char> piece(kHexFilePiece);
    for (;;) {
        const size_t got = std::fread(piece.data(), 1, piece.size(), file);
        if (got == 0)
            return std::ferror(file) ? HexStatus::Unreadable : reader.Finish();
        HexStatus status = reader.ReadPiece({ piece.data(), got });
        if (status != HexStatus::Ok)
            return status;
    }
}

HexImage Converted(HexStatus status, HexReader& reader)
{
    if (status != HexStatus::Ok)
        return { status, {} };
    return { HexStatus::Ok, reader.TakeImage() };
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
        HexStatus status = reader.ReadPiece(hexText);
        if (status == HexStatus::Ok)
            status = reader.Finish();
        return Converted(status, reader);
    } catch (const std::bad_alloc&) {
        return { HexStatus::OutOfMemory, {} };
    }
}

HexImage IntelHexFileToImage(const std::string& path, uint32_t limit, uint8_t fillByte)
{
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(OpenFile(path, "rb"), &std::fclose);
    if (!file)
        return { HexStatus::Unreadable, {} };
    // The pieces are read straight into the reader's buffer, not copied through stdio's own.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    try {
        HexReader reader(limit, fillByte);
        reader.Reserve(RegularFileSize(path));
        return Converted(ReadFileInPieces(file.get(), reader), reader);
    } catch (const std::bad_alloc&) {
        return { HexStatus::OutOfMemory, {} };
    }
}

} // namespace kvw
