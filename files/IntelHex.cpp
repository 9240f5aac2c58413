#include "files/IntelHex.h"

#include <algorithm>
#include <array>
#include <new>

#include "files/FilePieces.h"
#include "files/HexDigits.h"
#include "files/ImageBuilder.h"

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

// A character that is not a digit counts 0.
uint8_t DigitValue(char c)
{
    return kHexDigits[static_cast<unsigned char>(c)] & 0x0F;
}

uint8_t PairValue(const char* pair)
{
    return static_cast<uint8_t>(DigitValue(pair[0]) << 4 | DigitValue(pair[1]));
}

// Reads HEX text given in pieces of any size: a word cut by the end of a piece is kept until
// the next piece completes it, so a file never needs to be in memory whole.
class HexReader {
public:
    explicit HexReader(ImageBuilder& builder)
        : builder_(builder)
    {
    }

    HexStatus ReadPiece(std::string_view piece);
    // The text has ended: a word still open is complete.
    HexStatus Finish();

private:
    HexStatus ReadWord(std::string_view word);
    HexStatus ReadRecord(std::string_view word);
    void PlaceData(uint64_t address, const char* digits, size_t count);

    ImageBuilder& builder_;
    uint64_t base_ = 0;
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
        PlaceData(base_ + address, data, count);
        return HexStatus::Ok;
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

// Past a byte outside the chip the records are still read, for the file's address range.
void HexReader::PlaceData(uint64_t address, const char* digits, size_t count)
{
    uint8_t* out = builder_.Place(address, count);
    if (out == nullptr)
        return;
    for (size_t i = 0; i < count; ++i)
        out[i] = PairValue(digits + 2 * i);
}

HexImage Converted(HexStatus status, ImageBuilder& builder)
{
    // Reading went on past a record beyond the limit only to find the file's range: that record
    // came first, so it decides.
    if (builder.Status() != PlaceStatus::Ok)
        status = HexStatus::SizeExceeded;
    if (status != HexStatus::Ok)
        return { status, {} };
    return { HexStatus::Ok, builder.TakeImage() };
}

Placement SpecPlacement(uint32_t limit, uint8_t fillByte)
{
    return { .limit = limit, .fill = fillByte, .base = 0, .recordsRunPastLimit = true };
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

HexStatus ReadIntelHexText(std::string_view hexText, ImageBuilder& builder)
{
    HexReader reader(builder);
    builder.Reserve(hexText.size() / 2);
    HexStatus status = reader.ReadPiece(hexText);
    return status == HexStatus::Ok ? reader.Finish() : status;
}

HexStatus ReadIntelHexFile(const std::string& path, ImageBuilder& builder)
{
    HexReader reader(builder);
    builder.Reserve(RegularFileSize(path) / 2);
    HexStatus status = HexStatus::Ok;
    const PiecesRead read = ReadFileInPieces(path, [&](std::string_view piece) {
        status = reader.ReadPiece(piece);
        return status == HexStatus::Ok;
    });
    if (read == PiecesRead::Unreadable)
        return HexStatus::Unreadable;
    return read == PiecesRead::Stopped ? status : reader.Finish();
}

HexImage IntelHexToImage(std::string_view hexText, uint32_t limit, uint8_t fillByte)
{
    try {
        ImageBuilder builder(SpecPlacement(limit, fillByte));
        return Converted(ReadIntelHexText(hexText, builder), builder);
    } catch (const std::bad_alloc&) {
        return { HexStatus::OutOfMemory, {} };
    }
}

HexImage IntelHexFileToImage(const std::string& path, uint32_t limit, uint8_t fillByte)
{
    try {
        ImageBuilder builder(SpecPlacement(limit, fillByte));
        return Converted(ReadIntelHexFile(path, builder), builder);
    } catch (const std::bad_alloc&) {
        return { HexStatus::OutOfMemory, {} };
    }
}

} // namespace kvw
