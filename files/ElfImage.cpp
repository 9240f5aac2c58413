#include "files/ElfImage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "files/HexDigits.h"
#include "files/ImageBuilder.h"
#include "platform/WholeFile.h"

namespace kvw {

namespace {

constexpr uint32_t kLoadSegment = 1; // PT_LOAD
constexpr uint32_t kNoSection = 0; // SHT_NULL
constexpr uint32_t kNoteSection = 7; // SHT_NOTE
constexpr uint32_t kNoBitsSection = 8; // SHT_NOBITS
constexpr uint64_t kAllocated = 0x2; // SHF_ALLOC

// Bytes of the file that go to one load address.
struct Piece {
    uint64_t address;
    uint64_t offset;
    uint64_t size;
};

struct Segment {
    uint64_t offset;
    uint64_t physical;
    uint64_t fileSize;
};

// Where the fields of the headers lie in each class.
struct Layout {
    size_t headerSize, phOffset, shOffset, phEntrySize, phCount, shEntrySize, shCount;
    size_t segmentSize, pType, pOffset, pPhysical, pFileSize;
    size_t sectionSize, shType, shFlags, shOffsetField, shSize, shAddress;
    size_t word; // the width of an address, an offset or a size
};

constexpr Layout kElf32 { 52, 28, 32, 42, 44, 46, 48, 32, 0, 4, 12, 16, 40, 4, 8, 16, 20, 12, 4 };
constexpr Layout kElf64 { 64, 32, 40, 54, 56, 58, 60, 56, 0, 8, 24, 32, 64, 4, 8, 24, 32, 16, 8 };

class ElfReader {
public:
    ElfReader(std::string_view file, ImageBuilder& builder)
        : file_(reinterpret_cast<const uint8_t*>(file.data()))
        , size_(file.size())
        , builder_(builder)
    {
    }

    ReadOutcome Read();

private:
    static ReadOutcome Bad(const std::string& what) { return { ReadStatus::Malformed, what }; }

    uint64_t Value(uint64_t at, size_t width) const
    {
        uint64_t value = 0;
        for (size_t i = 0; i < width; ++i) {
            const uint8_t byte = file_[at + (bigEndian_ ? i : width - 1 - i)];
            value = value << 8 | byte;
        }
        return value;
    }
    uint64_t Word(uint64_t at) const { return Value(at, layout_->word); }
    bool Inside(uint64_t offset, uint64_t size) const { return offset <= size_ && size <= size_ - offset; }
    // Whether a table of count entries lies in the file.
    bool TableInside(uint64_t offset, uint64_t count, uint64_t entrySize) const
    {
        return entrySize == 0 || count <= size_ / entrySize ? Inside(offset, count * entrySize) : false;
    }

    std::optional<ReadOutcome> ReadHeader();
    std::optional<ReadOutcome> ReadSegments();
    std::optional<ReadOutcome> ReadSections();
    uint64_t LoadAddress(uint64_t offset, uint64_t size, uint64_t address) const;
    ReadOutcome PlacePieces();

    const uint8_t* file_;
    uint64_t size_;
    ImageBuilder& builder_;
    const Layout* layout_ = nullptr;
    bool bigEndian_ = false;
    uint64_t phOffset_ = 0, phEntrySize_ = 0, phCount_ = 0;
    uint64_t shOffset_ = 0, shEntrySize_ = 0, shCount_ = 0;
    std::vector<Segment> segments_;
    std::vector<Piece> pieces_;
};

std::optional<ReadOutcome> ElfReader::ReadHeader()
{
    if (size_ < 16
        || std::memcmp(file_,
               "\x7F"
               "ELF",
               4)
            != 0)
        return Bad("not an ELF file");
    if (file_[4] != 1 && file_[4] != 2)
        return Bad("neither a 32- nor a 64-bit ELF file");
    if (file_[5] != 1 && file_[5] != 2)
        return Bad("an ELF file of unknown byte order");
    layout_ = file_[4] == 1 ? &kElf32 : &kElf64;
    bigEndian_ = file_[5] == 2;
    if (size_ < layout_->headerSize)
        return Bad("the ELF header is cut short");
    phOffset_ = Word(layout_->phOffset);
    shOffset_ = Word(layout_->shOffset);
    phEntrySize_ = Value(layout_->phEntrySize, 2);
    phCount_ = Value(layout_->phCount, 2);
    shEntrySize_ = Value(layout_->shEntrySize, 2);
    shCount_ = shOffset_ == 0 ? 0 : Value(layout_->shCount, 2);
    if (phCount_ > 0 && (phEntrySize_ < layout_->segmentSize || !TableInside(phOffset_, phCount_, phEntrySize_)))
        return Bad("the program header table lies outside the file");
    if (shCount_ > 0 && (shEntrySize_ < layout_->sectionSize || !TableInside(shOffset_, shCount_, shEntrySize_)))
        return Bad("the section header table lies outside the file");
    return std::nullopt;
}

std::optional<ReadOutcome> ElfReader::ReadSegments()
{
    for (uint64_t i = 0; i < phCount_; ++i) {
        const uint64_t at = phOffset_ + i * phEntrySize_;
        if (Value(at + layout_->pType, 4) != kLoadSegment)
            continue;
        Segment segment { Word(at + layout_->pOffset), Word(at + layout_->pPhysical), Word(at + layout_->pFileSize) };
        if (!Inside(segment.offset, segment.fileSize))
            return Bad("segment " + std::to_string(i) + " lies outside the file");
        segments_.push_back(segment);
    }
    return std::nullopt;
}

// A section inside a loadable segment's file bytes loads where the segment does; one outside
// every segment loads at its own address.
uint64_t ElfReader::LoadAddress(uint64_t offset, uint64_t size, uint64_t address) const
{
    for (const Segment& segment : segments_)
        if (offset >= segment.offset && offset - segment.offset <= segment.fileSize
            && size <= segment.fileSize - (offset - segment.offset))
            return segment.physical + (offset - segment.offset);
    return address;
}

std::optional<ReadOutcome> ElfReader::ReadSections()
{
    for (uint64_t i = 0; i < shCount_; ++i) {
        const uint64_t at = shOffset_ + i * shEntrySize_;
        const uint64_t type = Value(at + layout_->shType, 4);
        const uint64_t flags = Word(at + layout_->shFlags);
        const uint64_t size = Word(at + layout_->shSize);
        if (type == kNoSection || type == kNoteSection || type == kNoBitsSection || (flags & kAllocated) == 0
            || size == 0)
            continue;
        const uint64_t offset = Word(at + layout_->shOffsetField);
        if (!Inside(offset, size))
            return Bad("section " + std::to_string(i) + " lies outside the file");
        pieces_.push_back({ LoadAddress(offset, size, Word(at + layout_->shAddress)), offset, size });
    }
    return std::nullopt;
}

// In address order every byte that an earlier piece gave lies in one run up to the furthest end
// so far, so an overlap is compared with the image as it stands.
ReadOutcome ElfReader::PlacePieces()
{
    std::stable_sort(
        pieces_.begin(), pieces_.end(), [](const Piece& a, const Piece& b) { return a.address < b.address; });
    uint64_t furthest = 0;
    for (const Piece& piece : pieces_) {
        uint8_t* out = builder_.Place(piece.address, static_cast<size_t>(piece.size));
        if (out == nullptr)
            continue;
        const uint8_t* bytes = file_ + piece.offset;
        const uint64_t overlap = furthest > piece.address ? std::min(furthest - piece.address, piece.size) : 0;
        if (std::memcmp(out, bytes, static_cast<size_t>(overlap)) != 0)
            return Bad("two sections overlap at " + AddressText(piece.address) + " with different bytes");
        std::memcpy(out, bytes, static_cast<size_t>(piece.size));
        furthest = std::max(furthest, piece.address + piece.size);
    }
    return {};
}

ReadOutcome ElfReader::Read()
{
    if (auto problem = ReadHeader())
        return *problem;
    if (auto problem = ReadSegments())
        return *problem;
    if (shCount_ > 0) {
        if (auto problem = ReadSections())
            return *problem;
    } else {
        for (const Segment& segment : segments_)
            if (segment.fileSize > 0)
                pieces_.push_back({ segment.physical, segment.offset, segment.fileSize });
    }
    return PlacePieces();
}

} // namespace

ReadOutcome ReadElfBytes(std::string_view file, ImageBuilder& builder)
{
    return ElfReader(file, builder).Read();
}

ReadOutcome ReadElfFile(const std::string& path, ImageBuilder& builder)
{
    std::optional<std::string> file = ReadWholeFile(path);
    if (!file)
        return { ReadStatus::Unreadable, {} };
    return ReadElfBytes(*file, builder);
}

} // namespace kvw
