/*
 * Copies the start of an image source into memory and serves reads from that copy.
 */
#include "document/ImageBytes.h"

#include <algorithm>

namespace kvw {

ImageBytes ImageBytes::Load(const ImageSource& source, uint64_t length)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    bytes.resize(source.ReadAt(0, bytes));
    return ImageBytes(std::move(bytes));
}

size_t ImageBytes::ReadAt(uint64_t offset, std::span<uint8_t> out) const
{
    if (offset >= bytes_.size())
        return 0;
    // Cuts the read at the end: with 10 bytes held, 8 asked for at offset 6 deliver 4.
    size_t count = std::min(out.size(), static_cast<size_t>(bytes_.size() - offset));
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count, out.begin());
    return count;
}

} // namespace kvw
