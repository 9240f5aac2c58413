/*
 * Parses S-record text line by line and copies data records to the places an ImageBuilder gives
 * out. Whole texts and file pieces take the same path: ReadPiece cuts lines, ReadLine checks one,
 * Decode turns its digits into bytes_, and Use acts on its type. The reader carries a cut-off
 * line, the line number and the data record count from piece to piece, so one reader serves one
 * text, and Finish must follow the last piece. The first bad line ends the reading; bytes placed
 * before it stay in the builder.
 */
#include "files/SRecord.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "files/FilePieces.h"
#include "files/HexDigits.h"
#include "files/ImageBuilder.h"

namespace kvw {

namespace {

// "S", the type, then the byte count's 255 bytes as digits.
constexpr size_t kLongestRecord = 2 + 2 * 256;

// Address bytes of each type; 0 for S4, which is no record.
constexpr std::array<size_t, 10> kAddressBytes { 2, 2, 3, 4, 0, 2, 3, 4, 3, 2 };

std::string Hex2(unsigned value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return { kDigits[(value >> 4) & 0xF], kDigits[value & 0xF] };
}

class SRecordReader {
public:
    explicit SRecordReader(ImageBuilder& builder)
        : builder_(builder)
    {
    }

    ReadOutcome ReadPiece(std::string_view piece);
    // The text has ended: a last line without a line end is complete.
    ReadOutcome Finish();

private:
    ReadOutcome ReadLine(std::string_view line);
    ReadOutcome Bad(const std::string& what) const
    {
        return { ReadStatus::Malformed, "line " + std::to_string(lineNumber_) + ": " + what };
    }
    // The record's bytes from its count to its checksum, or false when a character is no digit.
    bool Decode(std::string_view digits);
    ReadOutcome Use(unsigned type, size_t addressBytes);

    ImageBuilder& builder_;
    size_t lineNumber_ = 0;
    // Counts S1, S2 and S3 records, also those with no data or no place in the builder.
    unsigned dataRecords_ = 0;
    std::string openLine_; // the start of a line that the last piece cut off
    // Holds the current record: count, address, data, checksum. Bytes from byteCount_ on are left
    // over from earlier records, so lengths are checked before anything is read from here.
    std::array<uint8_t, 256> bytes_ {};
    size_t byteCount_ = 0;
};

ReadOutcome SRecordReader::ReadPiece(std::string_view piece)
{
    size_t from = 0;
    for (;;) {
        const size_t lineEnd = piece.find('\n', from);
        if (lineEnd == std::string_view::npos) {
            // A line longer than any record is bad whatever follows, so no more of it is kept.
            const size_t room = kLongestRecord + 2 - std::min(openLine_.size(), kLongestRecord + 2);
            openLine_.append(piece.substr(from, room));
            return {};
        }
        std::string_view line = piece.substr(from, lineEnd - from);
        if (!openLine_.empty()) {
            // The cap is two above the longest record: if the cut text ends in a CR, 516
            // characters still leave 515, which ReadLine rejects.
            openLine_.append(line.substr(0, kLongestRecord + 2));
            line = openLine_;
        }
        ReadOutcome outcome = ReadLine(line);
        // line may be a view of openLine_, so this waits until ReadLine has finished with it.
        openLine_.clear();
        if (outcome.status != ReadStatus::Read)
            return outcome;
        from = lineEnd + 1;
    }
}

ReadOutcome SRecordReader::Finish()
{
    if (openLine_.empty())
        return {};
    std::string line;
    // Leaves openLine_ empty, so a second Finish does not read the line again.
    line.swap(openLine_);
    return ReadLine(line);
}

// Needs an even number of digits, at most 512, to stay within bytes_; ReadLine checks both first.
bool SRecordReader::Decode(std::string_view digits)
{
    byteCount_ = digits.size() / 2;
    // Unsigned, so a character above 0x7F can't become a negative table index.
    const auto* text = reinterpret_cast<const unsigned char*>(digits.data());
    uint8_t invalid = 0;
    for (size_t i = 0; i < byteCount_; ++i) {
        const uint8_t high = kHexDigits[text[2 * i]];
        const uint8_t low = kHexDigits[text[2 * i + 1]];
        // Marks of bad digits gather here and are tested once after the loop, so bytes_ is
        // overwritten even when the result is false.
        invalid |= high | low;
        bytes_[i] = static_cast<uint8_t>(high << 4 | (low & 0x0F));
    }
    return (invalid & kNotHexDigit) == 0;
}

// Example: S1050010AA55EB holds 6 bytes, and its count 05 covers the 5 after it: address 0x0010,
// data AA 55, checksum EB. The sum 05+00+10+AA+55 is 0x114; its low byte inverted is EB.
ReadOutcome SRecordReader::ReadLine(std::string_view line)
{
    // Blank lines count too, so a reported number matches the line's place in the text.
    ++lineNumber_;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.empty())
        return {};
    if (line.size() > kLongestRecord)
        return Bad("longer than any S-record");
    if (line[0] != 'S')
        return Bad("not an S-record: it does not begin with S");
    if (line.size() < 2 || line[1] < '0' || line[1] > '9' || line[1] == '4')
        return Bad("not an S-record type: " + std::string(line.substr(0, 2)));
    const unsigned type = static_cast<unsigned>(line[1] - '0');
    std::string_view digits = line.substr(2);
    if (digits.size() % 2 != 0 || digits.size() < 4)
        return Bad("S" + std::to_string(type) + " record of " + std::to_string(digits.size())
            + " digits, too short or not whole bytes");
    if (!Decode(digits))
        return Bad("a character that is not a hexadecimal digit");
    if (bytes_[0] != byteCount_ - 1)
        return Bad("the byte count says " + std::to_string(bytes_[0]) + " bytes, the record holds "
            + std::to_string(byteCount_ - 1));
    const size_t addressBytes = kAddressBytes[type];
    // Count and checksum take 2 bytes beside the address; without this test dataBytes in Use could
    // wrap below zero.
    if (byteCount_ < 2 + addressBytes)
        return Bad("too short for its " + std::to_string(addressBytes) + "-byte address");
    unsigned sum = 0;
    for (size_t i = 0; i + 1 < byteCount_; ++i)
        sum += bytes_[i];
    const unsigned checksum = ~sum & 0xFF;
    if (bytes_[byteCount_ - 1] != checksum)
        return Bad("the checksum is " + Hex2(bytes_[byteCount_ - 1]) + ", the record's bytes give " + Hex2(checksum));
    return Use(type, addressBytes);
}

ReadOutcome SRecordReader::Use(unsigned type, size_t addressBytes)
{
    uint32_t address = 0;
    for (size_t i = 1; i <= addressBytes; ++i)
        address = address << 8 | bytes_[i];
    const uint8_t* data = bytes_.data() + 1 + addressBytes;
    const size_t dataBytes = byteCount_ - 2 - addressBytes;
    switch (type) {
    case 1:
    case 2:
    case 3:
        ++dataRecords_;
        if (dataBytes > 0) {
            // With a null place the record's bytes are dropped without an error.
            if (uint8_t* out = builder_.Place(address, dataBytes))
                std::memcpy(out, data, dataBytes);
        }
        return {};
    case 5:
    case 6: {
        // A count wider than its field is written cut to the field, as the writers do.
        const uint32_t counted = dataRecords_ & (addressBytes == 2 ? 0xFFFFu : 0xFFFFFFu);
        // After 65537 data records an S5 must say 1, but an S6 must say 65537.
        if (address != counted)
            return Bad("the count record says " + std::to_string(address) + " data records, "
                + std::to_string(dataRecords_) + " came before it");
        return {};
    }
    default: // S0 header, S7 to S9 ends
        return {};
    }
}

} // namespace

ReadOutcome ReadSRecordText(std::string_view text, ImageBuilder& builder)
{
    SRecordReader reader(builder);
    // Two digits make one byte, so half the text's length is an upper bound for the data.
    builder.Reserve(text.size() / 2);
    ReadOutcome outcome = reader.ReadPiece(text);
    return outcome.status == ReadStatus::Read ? reader.Finish() : outcome;
}

ReadOutcome ReadSRecordFile(const std::string& path, ImageBuilder& builder)
{
    SRecordReader reader(builder);
    builder.Reserve(RegularFileSize(path) / 2);
    ReadOutcome outcome;
    // Returning false at the first bad line stops the reading, and outcome then holds that line's
    // error.
    const PiecesRead read = ReadFileInPieces(path, [&](std::string_view piece) {
        outcome = reader.ReadPiece(piece);
        return outcome.status == ReadStatus::Read;
    });
    if (read == PiecesRead::Unreadable)
        return { ReadStatus::Unreadable, {} };
    return read == PiecesRead::Stopped ? outcome : reader.Finish();
}

} // namespace kvw
