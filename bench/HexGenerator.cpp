/*
 * Makes repeatable random images and writes them as Intel HEX text. ImageToIntelHex walks the
 * image in steps of bytesPerRecord and hands each piece to RecordWriter, which appends it to the
 * shared output string with its own checksum.
 */
#include "bench/HexGenerator.h"

#include <algorithm>
#include <random>

namespace kvw::bench {

namespace {

constexpr size_t kSegmentSize = 0x10000;
constexpr size_t kSegmentReach = 0x100000;

class RecordWriter {
public:
    explicit RecordWriter(std::string& out)
        : out_(out)
    {
    }

    void Write(uint8_t type, uint16_t address, std::span<const uint8_t> data)
    {
        sum_ = 0;
        out_ += ':';
        Byte(static_cast<uint8_t>(data.size()));
        Byte(static_cast<uint8_t>(address >> 8));
        Byte(static_cast<uint8_t>(address));
        Byte(type);
        for (uint8_t b : data)
            Byte(b);
        // The checksum brings the sum of the record's bytes to 0 modulo 256: the end record sums
        // to 1 and so ends in FF.
        Byte(static_cast<uint8_t>(-sum_));
        out_ += "\r\n";
    }

private:
    void Byte(uint8_t value)
    {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        out_ += kDigits[value >> 4];
        out_ += kDigits[value & 0x0F];
        sum_ = static_cast<uint8_t>(sum_ + value);
    }

    std::string& out_;
    uint8_t sum_ = 0;
};

} // namespace

std::vector<uint8_t> RandomImage(size_t size, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::vector<uint8_t> image(size);
    for (uint8_t& b : image)
        b = static_cast<uint8_t>(generator());
    return image;
}

std::string ImageToIntelHex(std::span<const uint8_t> image, size_t bytesPerRecord)
{
    std::string out;
    // Each record takes 13 characters besides its data: the colon, ten digits and CR LF. The
    // division requires bytesPerRecord to be nonzero.
    out.reserve(image.size() / bytesPerRecord * (2 * bytesPerRecord + 13) + 64);
    RecordWriter records(out);
    const bool linear = image.size() > kSegmentReach;
    for (size_t address = 0; address < image.size(); address += bytesPerRecord) {
        // The address meets each 64 KB boundary only because bytesPerRecord divides 64 KB;
        // otherwise the address record would be skipped.
        if (address % kSegmentSize == 0) {
            // At 0x20000 a linear base is 0x0002 and a segment base 0x2000.
            const auto base = static_cast<uint16_t>(linear ? address >> 16 : address >> 4);
            const uint8_t upper[] = { static_cast<uint8_t>(base >> 8), static_cast<uint8_t>(base) };
            records.Write(linear ? 0x04 : 0x02, 0, upper);
        }
        const size_t count = std::min(bytesPerRecord, image.size() - address);
        records.Write(0x00, static_cast<uint16_t>(address % kSegmentSize), image.subspan(address, count));
    }
    records.Write(0x01, 0, {});
    return out;
}

} // namespace kvw::bench
