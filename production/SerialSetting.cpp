/*
 * Reads the serial number setting from its command-line text, writes it back, and derives the
 * series it draws from. ParseSerialSetting splits the text at the colons and checks the fields in
 * order, returning the message for the first bad one. LastSerial sets the upper limit, used both
 * to refuse a start that is too large and as the last number of the series.
 */
#include "production/SerialSetting.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <sstream>
#include <vector>

namespace kvw::production {

namespace {

// The stores count in signed 64-bit integers.
constexpr uint64_t kLargestStoredNumber = std::numeric_limits<int64_t>::max();

std::optional<uint64_t> ParseNumber(const std::string& text)
{
    // A bare 0x is too short to count as hexadecimal; read as decimal, it stops at the x and is
    // refused.
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* first = text.data() + (hex ? 2 : 0);
    const char* last = text.data() + text.size();
    uint64_t value = 0;
    auto [end, error] = std::from_chars(first, last, value, hex ? 16 : 10);
    // The whole text must be a number: 12a stops early, and from_chars itself refuses a sign, a
    // leading space or a value past 64 bits.
    if (first == last || error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

std::vector<std::string> Fields(const std::string& text)
{
    std::vector<std::string> fields;
    std::stringstream stream(text);
    for (std::string field; std::getline(stream, field, ':');)
        fields.push_back(field);
    // getline gives no field after a final colon. Adding it makes 0:4:le:1: five fields, so the
    // empty step is refused instead of taken as 1.
    if (!text.empty() && text.back() == ':')
        fields.emplace_back();
    return fields;
}

} // namespace

std::variant<SerialSetting, std::string> ParseSerialSetting(const std::string& text)
{
    std::vector<std::string> fields = Fields(text);
    if (fields.size() != 4 && fields.size() != 5)
        return std::string("--serial takes ADDRESS:WIDTH:FORMAT:START[:STEP]");
    SerialSetting setting;
    auto address = ParseNumber(fields[0]);
    if (!address || *address > std::numeric_limits<uint32_t>::max())
        return "the serial number's address " + fields[0] + " is not a 32-bit number";
    setting.address = static_cast<uint32_t>(*address);
    auto width = ParseNumber(fields[1]);
    if (!width || *width < 1 || *width > kMaxSerialWidth)
        return "the serial number's width " + fields[1] + " is not 1 to 8 bytes";
    setting.width = static_cast<int>(*width);
    auto format = FormatNamed(fields[2]);
    if (!format)
        return "the serial number's format " + fields[2] + " is not one of le, be, bcd, dec, hex";
    setting.format = *format;
    auto start = ParseNumber(fields[3]);
    if (!start)
        return "the serial number's start " + fields[3] + " is not a number";
    setting.start = *start;
    if (fields.size() == 5) {
        auto step = ParseNumber(fields[4]);
        // The upper bound keeps the subtraction in LastSerial from wrapping below zero.
        if (!step || *step == 0 || *step > kLargestStoredNumber)
            return "the serial number's step " + fields[4] + " is not a positive number";
        setting.step = *step;
    }
    // Comes after the step is read, because LastSerial depends on it.
    if (setting.start > LastSerial(setting))
        return "the serial number's start " + fields[3] + " does not fit " + fields[1] + " bytes of " + fields[2];
    return setting;
}

std::string SettingText(const SerialSetting& setting)
{
    return HexText(setting.address) + ":" + std::to_string(setting.width) + ":" + FormatName(setting.format) + ":"
        + std::to_string(setting.start) + ":" + std::to_string(setting.step);
}

// Eight little-endian bytes with step 1 stop at 2^63 - 2, so that the next number, 2^63 - 1, can
// still be stored.
uint64_t LastSerial(const SerialSetting& setting)
{
    // The counter moves one step past the last number handed out, so that step must still fit.
    return std::min(LargestSerial(setting.width, setting.format), kLargestStoredNumber - setting.step);
}

SerialSeries SeriesOf(const SerialSetting& setting, const std::string& chip)
{
    // Format and step stay out of the name, so settings that differ there meet in one series and
    // SeriesMismatch can compare them.
    std::string place = HexText(setting.address) + ":" + std::to_string(setting.width);
    return { .name = chip + " " + place,
        .place = place,
        .format = FormatName(setting.format),
        .start = setting.start,
        .step = setting.step,
        .last = LastSerial(setting) };
}

} // namespace kvw::production
