#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kvw {

// Where the bytes sent to a chip come from: the buffer file, or an image already in memory.
// Offset a is chip address a.
class ImageSource {
public:
    virtual ~ImageSource() = default;

    // Reads up to out.size() bytes at offset; bytes past the end are not delivered.
    virtual size_t ReadAt(uint64_t offset, std::span<uint8_t> out) const = 0;
};

} // namespace kvw
