#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvw::production {

// How a serial number is written into the chip's bytes.
enum class SerialFormat {
    LittleEndian, // binary, least significant byte first
    BigEndian, // binary, most significant byte first
    Bcd, // packed BCD, two digits a byte, most significant first
    Decimal, // ASCII decimal digits, zero-padded to the width
    Hexadecimal, // ASCII upper-case hexadecimal digits, zero-padded to the width
};

inline constexpr int kMaxSerialWidth = 8;

// The format's name on the command line: le, be, bcd, dec, hex.
std::string FormatName(SerialFormat format);
std::optional<SerialFormat> FormatNamed(const std::string& name);

// The largest number width bytes of the format hold.
uint64_t LargestSerial(int width, SerialFormat format);

// The width bytes of number, or nothing when it does not fit.
std::optional<std::vector<uint8_t>> EncodeSerial(uint64_t number, int width, SerialFormat format);

// The number the bytes hold in the format, or nothing when they are no number of it (a BCD
// nibble past 9, a character that is no digit, more than eight bytes).
std::optional<uint64_t> DecodeSerial(const std::vector<uint8_t>& bytes, SerialFormat format);

// "0x1FF0", as addresses are written in the serial number's setting and messages.
std::string HexText(uint64_t value);

} // namespace kvw::production
