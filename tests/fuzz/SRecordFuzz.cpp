/*
 * Compares the fast S-record reader with a plain one on arbitrary text and aborts when they
 * disagree. ReadPlainly passes each line to Bytes, which checks it whole, and collects the data of
 * the S1 to S3 records; placing starts only after the last line has passed. A format error
 * therefore outranks an address beyond the chip. The two must agree on the refused line, on
 * whether the data fit, and on the image when they do.
 */
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "files/ImageBuilder.h"
#include "files/SRecord.h"

namespace {

constexpr uint32_t kLimit = 0x30000;
constexpr uint8_t kFill = 0xA5;

// badLine counts from 1 and has meaning only when malformed is set; the image is empty if the text
// is malformed or goes beyond the limit.
struct Plain {
    bool malformed = false;
    size_t badLine = 0;
    bool beyond = false;
    std::vector<uint8_t> image;
};

std::optional<uint8_t> Digit(char c)
{
    const std::string digits = "0123456789abcdef";
    const size_t at = digits.find(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (c == '\0' || at == std::string::npos)
        return std::nullopt;
    return static_cast<uint8_t>(at);
}

// The record's bytes, or nullopt when it breaks the rules.
std::optional<std::vector<uint8_t>> Bytes(const std::string& line, size_t& addressBytes, uint32_t& counted)
{
    // Address bytes by type digit: S0 has 2, S3 has 4, S8 has 3. The 0 belongs to S4, which is
    // refused below.
    const std::string widths = "2234023432";
    // A count byte of 255 allows 256 bytes, so 512 digits after the S and type make 514. At least
    // 6 characters ensure that count and checksum are separate bytes.
    if (line.size() > 514 || line.size() < 6 || line[0] != 'S' || line[1] < '0' || line[1] > '9' || line[1] == '4'
        || line.size() % 2 != 0)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    for (size_t i = 2; i < line.size(); i += 2) {
        auto high = Digit(line[i]), low = Digit(line[i + 1]);
        if (!high || !low)
            return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(*high * 16 + *low));
    }
    addressBytes = static_cast<size_t>(widths[static_cast<size_t>(line[1] - '0')] - '0');
    unsigned sum = 0;
    // Leaves out the last byte, which is the checksum.
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        sum += bytes[i];
    // The count leaves itself out, hence the 1; the 2 stands for count and checksum around the
    // address.
    if (bytes[0] + 1u != bytes.size() || bytes.size() < addressBytes + 2 || ((~sum) & 0xFF) != bytes.back())
        return std::nullopt;
    const char type = line[1];
    if (type == '5' || type == '6') {
        uint32_t value = 0;
        for (size_t i = 1; i <= addressBytes; ++i)
            value = value << 8 | bytes[i];
        // The tally is cut to the field's width: after 65537 data records an S5 must say 1.
        if (value != (counted & (addressBytes == 2 ? 0xFFFFu : 0xFFFFFFu)))
            return std::nullopt;
    }
    return bytes;
}

// The rules written out plainly: split into lines, check each record whole, then place the data
// of every one in a map of the chip.
Plain ReadPlainly(const std::string& text)
{
    Plain plain;
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> data;
    uint32_t counted = 0;
    size_t lineNumber = 0;
    for (size_t from = 0; from < text.size();) {
        size_t end = text.find('\n', from);
        std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        from = end == std::string::npos ? text.size() : end + 1;
        // Blank lines are counted too, so that badLine matches the line the fast reader names.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        size_t addressBytes = 0;
        auto bytes = Bytes(line, addressBytes, counted);
        if (!bytes) {
            plain.malformed = true;
            plain.badLine = lineNumber;
            return plain;
        }
        if (line[1] >= '1' && line[1] <= '3') {
            ++counted;
            uint64_t address = 0;
            for (size_t i = 1; i <= addressBytes; ++i)
                address = address << 8 | (*bytes)[i];
            data.emplace_back(
                address, std::vector<uint8_t>(bytes->begin() + 1 + static_cast<long>(addressBytes), bytes->end() - 1));
        }
    }
    // Goes in file order, so a later record overwrites an earlier one at the same address.
    for (const auto& [address, bytes] : data) {
        // A record without data neither extends the image nor goes beyond the limit, whatever its
        // address.
        if (bytes.empty())
            continue;
        // The sum is taken in 64 bits, so an address near 0xFFFFFFFF cannot wrap round to a small
        // one.
        if (address + bytes.size() > kLimit) {
            plain.beyond = true;
            plain.image.clear();
            return plain;
        }
        if (plain.image.size() < address + bytes.size())
            plain.image.resize(address + bytes.size(), kFill);
        std::copy(bytes.begin(), bytes.end(), plain.image.begin() + static_cast<long>(address));
    }
    return plain;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    kvw::ImageBuilder builder({ .limit = kLimit, .fill = kFill });
    const kvw::ReadOutcome fast = kvw::ReadSRecordText(text, builder);
    const Plain plain = ReadPlainly(text);
    if ((fast.status == kvw::ReadStatus::Malformed) != plain.malformed)
        std::abort();
    if (plain.malformed) {
        // Only the line number is compared; the wording after it is the fast reader's own.
        if (!fast.problem.starts_with("line " + std::to_string(plain.badLine) + ": "))
            std::abort();
        return 0;
    }
    if ((builder.Status() == kvw::PlaceStatus::BeyondLimit) != plain.beyond)
        std::abort();
    // Beyond the limit the plain image was cleared, so images are compared only when the data fit.
    if (!plain.beyond && builder.TakeImage() != plain.image)
        std::abort();
    return 0;
}
