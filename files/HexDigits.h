#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kvw {

// Marks a character that is not a hexadecimal digit; its low four bits are 0.
inline constexpr uint8_t kNotHexDigit = 0x10;

// "0"-"9", "a"-"f" and "A"-"F" give 0 to 15, every other character kNotHexDigit.
inline constexpr std::array<uint8_t, 256> kHexDigits = [] {
    std::array<uint8_t, 256> values {};
    values.fill(kNotHexDigit);
    for (int c = 0; c < 10; ++c)
        values['0' + c] = static_cast<uint8_t>(c);
    for (int c = 0; c < 6; ++c) {
        values['a' + c] = static_cast<uint8_t>(10 + c);
        values['A' + c] = static_cast<uint8_t>(10 + c);
    }
    return values;
}();

// An address as the messages show it: "0x" and at least eight upper-case digits.
inline std::string AddressText(uint64_t address)
{
    std::string digits;
    for (int shift = 60; shift >= 0; shift -= 4)
        if (shift < 32 || (address >> shift) != 0)
            digits += "0123456789ABCDEF"[(address >> shift) & 0xF];
    return "0x" + digits;
}

} // namespace kvw
