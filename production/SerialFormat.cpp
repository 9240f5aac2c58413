/*
 * Turns serial numbers into chip bytes and back. Each format is treated as digits in a base, 256
 * for binary, 10 for BCD and decimal, 16 for hexadecimal, so Digits and FromDigits do the
 * arithmetic and the switch statements arrange the digits into bytes. EncodeSerial asks
 * LargestSerial first, because Digits drops whatever does not fit. DecodeSerial reverses each
 * arrangement and rejects digits outside the base.
 */
#include "production/SerialFormat.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <limits>

namespace kvw::production {

namespace {

constexpr std::pair<const char*, SerialFormat> kFormatNames[] = {
    { "le", SerialFormat::LittleEndian },
    { "be", SerialFormat::BigEndian },
    { "bcd", SerialFormat::Bcd },
    { "dec", SerialFormat::Decimal },
    { "hex", SerialFormat::Hexadecimal },
};

// base^digits - 1, saturating at the largest 64-bit number.
uint64_t LargestOfDigits(uint64_t base, int digits)
{
    uint64_t largest = 1;
    for (int i = 0; i < digits; ++i) {
        // Tested before multiplying, which could wrap. Eight digits in base 256 reach 2^56 after
        // seven rounds, one more than the largest number divided by 256, so the result is the full
        // 64-bit range.
        if (largest > std::numeric_limits<uint64_t>::max() / base)
            return std::numeric_limits<uint64_t>::max();
        largest *= base;
    }
    return largest - 1;
}

// The number's digits in base, most significant first, padded to count digits.
std::vector<uint8_t> Digits(uint64_t number, uint64_t base, int count)
{
    std::vector<uint8_t> digits(static_cast<size_t>(count));
    // Filled from the back, lowest digit first: 45 in base 10 with count 4 gives 0, 0, 4, 5.
    // Digits beyond count are lost.
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
        *digit = static_cast<uint8_t>(number % base);
        number /= base;
    }
    return digits;
}

// The value of digits in base, most significant first; nothing when one is not a digit of it.
std::optional<uint64_t> FromDigits(const std::vector<uint8_t>& digits, uint64_t base)
{
    uint64_t number = 0;
    for (uint8_t digit : digits) {
        // This also catches the 0xFF that DigitOf gives for a character that is no digit.
        if (digit >= base)
            return std::nullopt;
        number = number * base + digit;
    }
    return number;
}

// The digit an ASCII character stands for, or 0xFF for none.
uint8_t DigitOf(uint8_t character)
{
    if (character >= '0' && character <= '9')
        return static_cast<uint8_t>(character - '0');
    if (character >= 'A' && character <= 'F')
        return static_cast<uint8_t>(character - 'A' + 10);
    return 0xFF;
}

} // namespace

std::string FormatName(SerialFormat format)
{
    for (const auto& [name, named] : kFormatNames) {
        if (named == format)
            return name;
    }
    return {};
}

std::optional<SerialFormat> FormatNamed(const std::string& name)
{
    for (const auto& [text, format] : kFormatNames) {
        if (name == text)
            return format;
    }
    return std::nullopt;
}

uint64_t LargestSerial(int width, SerialFormat format)
{
    switch (format) {
    case SerialFormat::LittleEndian:
    case SerialFormat::BigEndian:
        return LargestOfDigits(256, width);
    case SerialFormat::Bcd:
        // Two digits a byte: width 2 holds up to 9999.
        return LargestOfDigits(10, 2 * width);
    case SerialFormat::Decimal:
        return LargestOfDigits(10, width);
    case SerialFormat::Hexadecimal:
        return LargestOfDigits(16, width);
    }
    return 0;
}

std::optional<std::vector<uint8_t>> EncodeSerial(uint64_t number, int width, SerialFormat format)
{
    if (width < 1 || width > kMaxSerialWidth || number > LargestSerial(width, format))
        return std::nullopt;
    std::vector<uint8_t> bytes;
    switch (format) {
    case SerialFormat::LittleEndian:
        // 0x1234 in width 4 comes as 00 00 12 34 and is turned to 34 12 00 00.
        bytes = Digits(number, 256, width);
        std::reverse(bytes.begin(), bytes.end());
        break;
    case SerialFormat::BigEndian:
        bytes = Digits(number, 256, width);
        break;
    case SerialFormat::Bcd: {
        // 1234 in width 2 gives the digits 1, 2, 3, 4, packed as 0x12 0x34; their count is even,
        // so i + 1 stays in range.
        std::vector<uint8_t> digits = Digits(number, 10, 2 * width);
        for (size_t i = 0; i < digits.size(); i += 2)
            bytes.push_back(static_cast<uint8_t>(digits[i] << 4 | digits[i + 1]));
        break;
    }
    case SerialFormat::Decimal:
    case SerialFormat::Hexadecimal:
        // 255 in hexadecimal with width 4 gives 0, 0, 15, 15 and then the text 00FF.
        bytes = Digits(number, format == SerialFormat::Decimal ? 10 : 16, width);
        for (uint8_t& digit : bytes)
            digit = static_cast<uint8_t>("0123456789ABCDEF"[digit]);
        break;
    }
    return bytes;
}

std::optional<uint64_t> DecodeSerial(const std::vector<uint8_t>& bytes, SerialFormat format)
{
    // Eight bytes at most keep FromDigits within 64 bits in base 256.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(kMaxSerialWidth))
        return std::nullopt;
    std::vector<uint8_t> digits;
    switch (format) {
    case SerialFormat::LittleEndian:
        return FromDigits({ bytes.rbegin(), bytes.rend() }, 256);
    case SerialFormat::BigEndian:
        return FromDigits(bytes, 256);
    case SerialFormat::Bcd:
        for (uint8_t byte : bytes) {
            // 0x3A splits into 3 and 10, and FromDigits refuses the 10.
            digits.push_back(static_cast<uint8_t>(byte >> 4));
            digits.push_back(static_cast<uint8_t>(byte & 0x0F));
        }
        return FromDigits(digits, 10);
    case SerialFormat::Decimal:
    case SerialFormat::Hexadecimal:
        std::transform(bytes.begin(), bytes.end(), std::back_inserter(digits), DigitOf);
        return FromDigits(digits, format == SerialFormat::Decimal ? 10 : 16);
    }
    return std::nullopt;
}

std::string HexText(uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

} // namespace kvw::production
