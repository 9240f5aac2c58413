#include "files/EditorImage.h"

#include <algorithm>
#include <string_view>

#include "document/BufferFile.h"
#include "files/ChosenFile.h"
#include "platform/Prompts.h"

namespace kvw {
namespace {

constexpr int kLastScrollPosition = 65535;
constexpr int kPositionsPerRow = 16;

} // namespace

EditorImage::EditorImage(const BufferFile& bufferFile, uint32_t size)
    : imageSize_(size)
    , bytes_(size + kRowBytes, 0)
{
    bufferFile.ReadAt(0, std::span(bytes_).first(size));
}

EditorImage::EditorImage(std::span<const uint8_t> image)
    : imageSize_(static_cast<uint32_t>(image.size()))
    , bytes_(image.size() + kRowBytes, 0)
{
    std::ranges::copy(image, bytes_.begin());
}

bool EditorImage::Store(int64_t index, uint8_t value)
{
    if (index < 0 || index >= imageSize_)
        return false;
    bytes_[static_cast<size_t>(index)] = value;
    return true;
}

uint32_t EditorImage::ScrollFactor() const
{
    return static_cast<uint32_t>(std::max<uint64_t>(1, (uint64_t { imageSize_ } + 0xFFFF) >> 16));
}

uint32_t EditorImage::FirstRowAt(int position) const
{
    return static_cast<uint32_t>(std::max(0, position) / kPositionsPerRow) * ScrollFactor();
}

// A position is about one byte per factor, and the client shows one byte per pixel of height;
// one row's positions more make up for the rounding down to a row.
int EditorImage::LastPosition(int clientHeight) const
{
    int64_t beforeLastScreen = (static_cast<int64_t>(imageSize_) - clientHeight) / ScrollFactor();
    return static_cast<int>(std::clamp<int64_t>(beforeLastScreen + kPositionsPerRow, 0, kLastScrollPosition));
}

bool EditorImage::SaveTo(const std::string& path, Prompts& prompts) const
{
    if (WriteFileBytes(path, std::span(bytes_).first(imageSize_)))
        return true;
    prompts.Show({ "CREATE " + LowerFileName(path) + " FILE FAIL!" });
    return false;
}

// Only the file's own name counts, not the folders it lies in.
std::string EditorImage::SaveName(const std::string& chosen)
{
    size_t slash = chosen.rfind('/');
    std::string_view name = std::string_view(chosen).substr(slash == std::string::npos ? 0 : slash + 1);
    bool hasExtension = name.find(".bin") != std::string_view::npos || name.find(".BIN") != std::string_view::npos;
    return hasExtension ? chosen : chosen + ".bin";
}

} // namespace kvw
