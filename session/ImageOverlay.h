#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kvw {

class ImageSource;

// Bytes laid over the buffer image on their way to the chip (a serial number), leaving the image
// file as it is. Empty when nothing is laid over.
struct ImageOverlay {
    uint32_t address = 0;
    std::vector<uint8_t> bytes;
    // What the overlay adds to the image's byte sum, so that verify expects the chip's own sum.
    uint32_t sumDelta = 0;

    // Lays the overlay over a block that holds the image from blockAddress.
    void ApplyTo(std::span<uint8_t> block, uint32_t blockAddress) const;
};

// Bytes of the image that a check leaves out (a serial number stamped by an earlier run, which
// differs from chip to chip). Empty when size is 0.
struct ImageRange {
    uint32_t address = 0;
    uint32_t size = 0;
};

// The overlay of bytes at address over image (the buffer file, or a gang's shared image), with the
// sum counted as the buffer's byte sum counts it (bytes past the image's end as 0).
ImageOverlay OverlayOnImage(const ImageSource& image, uint32_t address, std::vector<uint8_t> bytes);

} // namespace kvw
