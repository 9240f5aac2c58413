/*
 * Converts between minisign's text form and raw bytes for the signature code: lines, strict Base64
 * and the printed key id.
 */
#include "job/MinisignText.h"

#include <sodium.h>

#include <cstdio>

namespace kvw::job {

std::vector<std::string> TextLines(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        // The last line needs no line end, and a final one adds no empty line: "a\r\nb\n" gives
        // "a" and "b".
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.emplace_back(line);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

std::string Base64(const std::vector<uint8_t>& bytes)
{
    // The encoded length counts an ending zero, which is removed below.
    std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    text.pop_back(); // the ending zero
    return text;
}

std::optional<std::vector<uint8_t>> FromBase64(const std::string& line, size_t size)
{
    std::vector<uint8_t> bytes(size + 1); // one more, so that a longer line shows
    size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, libsodium succeeds even when it stops at a foreign character, so the
    // end must be compared as well. No characters are skipped, spaces included.
    if (sodium_base642bin(bytes.data(), bytes.size(), line.data(), line.size(), nullptr, &length, &end,
            sodium_base64_VARIANT_ORIGINAL)
            != 0
        || end != line.data() + line.size() || length != size)
        return std::nullopt;
    bytes.resize(size);
    return bytes;
}

std::string KeyIdText(const std::vector<uint8_t>& keyId)
{
    std::string text;
    // The id is printed from its last byte to its first: the bytes 40 80 50 DB 75 FD 92 40 become
    // "4092FD75DB508040".
    for (auto byte = keyId.rbegin(); byte != keyId.rend(); ++byte) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", *byte);
        text += digits;
    }
    return text;
}

} // namespace kvw::job
