#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace kvw {

// Where a file's addressed bytes go in the chip image.
struct Placement {
    uint32_t limit = 0; // the chip's size in bytes
    uint8_t fill = 0xFF; // every byte of the image that no data gives
    uint64_t base = 0; // the file address that is chip address 0
    // Intel HEX tests only a record's first byte against the limit and keeps the record whole; the
    // caller cuts the image at the chip's end. Every other format keeps each byte inside the chip.
    bool recordsRunPastLimit = false;
};

enum class PlaceStatus {
    Ok,
    BeyondLimit, // a byte lies past the chip's end
    BelowBase, // a byte lies below the base
};

// Gathers data at file addresses into a flat image whose byte i is chip address i, with the fill
// in every gap. Once a byte falls outside the chip nothing more is placed, but the file's address
// range is still followed, so that the refusal can name it.
class ImageBuilder {
public:
    explicit ImageBuilder(const Placement& placement)
        : placement_(placement)
    {
    }

    // Room for an image of about this size, so that it grows without copies.
    void Reserve(uint64_t bytes);

    // Where count bytes at fileAddress are to be written (bytes already placed there are kept), or
    // nullptr once any byte of the file fell outside the chip.
    uint8_t* Place(uint64_t fileAddress, size_t count);
    // Copies bytes to fileAddress over what was placed there, the gap before them filled; false
    // once any byte of the file fell outside the chip. The image grows by the bytes themselves,
    // so no byte is filled only to be overwritten.
    bool Copy(uint64_t fileAddress, std::span<const uint8_t> bytes);
    // Whether the image holds bytes at fileAddress, as far as it reaches.
    bool Holds(uint64_t fileAddress, std::span<const uint8_t> bytes) const;

    PlaceStatus Status() const { return status_; }
    bool HasData() const { return hasData_; }
    // The range that the records reach, those of no bytes included; empty (lowest above highest)
    // before the first.
    uint64_t LowestAddress() const { return low_; }
    uint64_t HighestAddress() const { return high_; }
    std::vector<uint8_t> TakeImage() { return std::move(image_); }

private:
    PlaceStatus Check(uint64_t fileAddress, uint64_t last) const;
    // Follows count bytes at fileAddress into the range and the status; whether they lie in the chip.
    bool Admit(uint64_t fileAddress, size_t count);

    Placement placement_;
    PlaceStatus status_ = PlaceStatus::Ok;
    bool hasData_ = false;
    uint64_t low_ = std::numeric_limits<uint64_t>::max();
    uint64_t high_ = 0;
    std::vector<uint8_t> image_;
};

} // namespace kvw
