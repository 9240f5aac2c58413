#pragma once

#include <cstdint>
#include <vector>

#include "document/ImageSource.h"

namespace kvw {

// A read-only buffer image in memory, loaded once and then read by many Writers' threads at
// the same time; nothing writes it after construction, so it needs no lock.
class ImageBytes final : public ImageSource {
public:
    explicit ImageBytes(std::vector<uint8_t> bytes)
        : bytes_(std::move(bytes))
    {
    }

    // The first length bytes of source; what it does not have is left out.
    static ImageBytes Load(const ImageSource& source, uint64_t length);

    size_t ReadAt(uint64_t offset, std::span<uint8_t> out) const override;
    size_t size() const { return bytes_.size(); }

private:
    std::vector<uint8_t> bytes_;
};

} // namespace kvw
