#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kvw {

class BufferFile;
class Prompts;

// A buffer editor's own copy of the buffer image, read once when the editor opens: size bytes
// from the buffer file, missing bytes 0, and 16 zero bytes after them that the last row may show.
// Nothing written here reaches the buffer file.
class EditorImage {
public:
    static constexpr uint32_t kRowBytes = 16;

    EditorImage(const BufferFile& bufferFile, uint32_t size);
    // A copy of an image held elsewhere, such as the chip's as a compare read it.
    explicit EditorImage(std::span<const uint8_t> image);

    uint32_t imageSize() const { return imageSize_; }
    // The image and the zero bytes after it.
    std::span<const uint8_t> bytes() const { return bytes_; }

    // False, and nothing changes, for an index outside the image.
    bool Store(int64_t index, uint8_t value);

    // Rows of bytes that one step of the 16-bit scroll position stands for: enough for the
    // whole image to fit in 65,536 positions.
    uint32_t ScrollFactor() const;
    // The first row shown at a scroll position: one row per 16 positions, times the factor.
    uint32_t FirstRowAt(int position) const;
    // The last scroll position, for a client height in pixels (one 16-pixel row per 16 bytes).
    int LastPosition(int clientHeight) const;

    // Writes the image, without the zero bytes after it; reports a file it cannot create.
    bool SaveTo(const std::string& path, Prompts& prompts) const;

    // The chosen path with ".bin" appended unless the file name holds ".bin" or ".BIN".
    static std::string SaveName(const std::string& chosen);

private:
    uint32_t imageSize_;
    std::vector<uint8_t> bytes_;
};

} // namespace kvw
