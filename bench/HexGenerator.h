#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kvw::bench {

// Reproducible pseudo-random bytes.
std::vector<uint8_t> RandomImage(size_t size, uint32_t seed = 7310);

// The image as Intel HEX with CR LF line ends, the way firmware tools write it: data records
// of bytesPerRecord bytes, an address record at the start of every 64 KB (segment addresses up
// to 1 MB, linear addresses for a larger image), an end-of-file record. bytesPerRecord must
// divide 64 KB.
std::string ImageToIntelHex(std::span<const uint8_t> image, size_t bytesPerRecord);

} // namespace kvw::bench
