#include "session/ImageOverlay.h"

#include <algorithm>

#include "document/ImageSource.h"

namespace kvw {

void ImageOverlay::ApplyTo(std::span<uint8_t> block, uint32_t blockAddress) const
{
    uint64_t blockEnd = uint64_t { blockAddress } + block.size();
    uint64_t overlayEnd = uint64_t { address } + bytes.size();
    uint64_t from = std::max<uint64_t>(address, blockAddress);
    uint64_t to = std::min(overlayEnd, blockEnd);
    for (uint64_t a = from; a < to; ++a)
        block[a - blockAddress] = bytes[a - address];
}

ImageOverlay OverlayOnImage(const ImageSource& image, uint32_t address, std::vector<uint8_t> bytes)
{
    std::vector<uint8_t> underneath(bytes.size(), 0);
    image.ReadAt(address, underneath);
    uint32_t delta = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        delta += uint32_t { bytes[i] } - underneath[i];
    return { address, std::move(bytes), delta };
}

} // namespace kvw
