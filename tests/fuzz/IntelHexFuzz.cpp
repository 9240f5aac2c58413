/*
 * Compares the fast Intel HEX reader with a slow, plain one on arbitrary text and aborts when
 * status or image differ. The plain reader splits the text at white space, parses each word that
 * begins with a colon, and carries the base address from one record to the next. Only when all of
 * them have parsed does it build the image from the data records it kept.
 */
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "files/IntelHex.h"

namespace {

// Above 0xFFFF, so a record can only pass the limit with the help of a base address record.
constexpr uint32_t kLimit = 0x30000;
constexpr uint8_t kFill = 0xA5;

// The rules written out plainly, in two passes: validate and find the highest start address, lay
// down that many fill bytes, then write each data record where it begins. The fast reader must
// give the same result for any text.
class PlainReader {
public:
    kvw::HexImage Read(const std::string& text)
    {
        std::vector<Record> records;
        std::istringstream words(text);
        std::string word;
        uint64_t base = 0;
        uint64_t highestStart = 0;
        while (words >> word) {
            if (word[0] != ':')
                continue;
            Record record;
            kvw::HexStatus status = Parse(word, base, record);
            // The first bad record ends the reading with an empty image, whatever came before it.
            if (status != kvw::HexStatus::Ok)
                return { status, {} };
            if (record.isData) {
                // A data record without data counts here too: one at 0x20 alone gives 0x20 fill
                // bytes.
                highestStart = std::max(highestStart, record.address);
                records.push_back(record);
            }
        }
        std::vector<uint8_t> image(highestStart, kFill);
        for (const Record& record : records) {
            // No record starts past the filled part, so the bytes added here are all overwritten
            // by the copy below and their zeros never show.
            if (image.size() < record.address + record.data.size())
                image.resize(record.address + record.data.size());
            std::copy(record.data.begin(), record.data.end(), image.begin() + static_cast<long>(record.address));
        }
        return { kvw::HexStatus::Ok, image };
    }

private:
    struct Record {
        bool isData = false;
        uint64_t address = 0;
        std::vector<uint8_t> data;
    };

    // A character that is no hexadecimal digit counts as 0 instead of refusing the record.
    static int Digit(char c)
    {
        const std::string digits = "0123456789abcdef";
        size_t at = c == '\0' ? std::string::npos : digits.find(static_cast<char>(std::tolower(c)));
        return at == std::string::npos ? 0 : static_cast<int>(at);
    }

    static kvw::HexStatus Parse(const std::string& word, uint64_t& base, Record& record)
    {
        std::vector<uint8_t> bytes;
        // An odd digit at the end is left out.
        for (size_t i = 1; i + 1 < word.size(); i += 2)
            bytes.push_back(static_cast<uint8_t>(Digit(word[i]) * 16 + Digit(word[i + 1])));
        // Count, two address bytes and type make the 4; the data follow. A checksum byte is
        // neither required nor compared.
        if (word.size() > 79 || bytes.size() < 4 || bytes.size() < 4u + bytes[0])
            return kvw::HexStatus::BadRecord;
        const uint8_t type = bytes[3];
        if (type == 0) {
            record.isData = true;
            record.address = base + bytes[1] * 256u + bytes[2];
            // Only the start is judged, and a start equal to the limit passes; the data may run
            // beyond it.
            if (record.address > kLimit)
                return kvw::HexStatus::SizeExceeded;
            record.data.assign(bytes.begin() + 4, bytes.begin() + 4 + bytes[0]);
        } else if (type == 2 || type == 4) {
            if (bytes.size() < 6)
                return kvw::HexStatus::BadRecord;
            // The new base replaces the old one: 0x1000 gives 0x10000 in type 2, and 0x0002 gives
            // 0x20000 in type 4.
            base = uint64_t { bytes[4] * 256u + bytes[5] } * (type == 2 ? 16 : 65536);
        } else if (type > 5 && type < 0xFF) {
            return kvw::HexStatus::UnknownType;
        }
        // Types 1, 3, 5 and 0xFF change nothing, so records after an end record are still read.
        return kvw::HexStatus::Ok;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const kvw::HexImage fast = kvw::IntelHexToImage(text, kLimit, kFill);
    const kvw::HexImage plain = PlainReader().Read(text);
    // A refusal must leave the fast reader's image empty as well.
    if (fast.status != plain.status || fast.image != plain.image)
        std::abort();
    return 0;
}
