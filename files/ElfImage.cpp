#include "files/ElfImage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "files/HexDigits.h"
#include "files/ImageBuilder.h"
#include "platform/FilePath.h"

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

// The file's bytes, in memory or read from the disk where they are needed, so that a large file's
// sections go straight into the image.
class ElfSource {
public:
    virtual ~ElfSource() = default;
    virtual uint64_t Size() const = 0;
    // size bytes from offset, which lie in the file; false when they could not be read.
    virtual bool Read(uint64_t offset, size_t size, uint8_t* out) = 0;
};

class MemorySource final : public ElfSource {
public:
    explicit MemorySource(std::string_view bytes)
        : bytes_(bytes)
    {
    }
    uint64_t Size() const override { return bytes_.size(); }
    bool Read(uint64_t offset, size_t size, uint8_t* out) override
    {
        if (size > 0)
            std::memcpy(out, bytes_.data() + offset, size);
        return true;
    }

private:
    std::string_view bytes_;
};

class DiskSource final : public ElfSource {
public:
    DiskSource(std::ifstream& file, uint64_t size)
        : file_(file)
        , size_(size)
    {
    }
    uint64_t Size() const override { return size_; }
    bool Read(uint64_t offset, size_t size, uint8_t* out) override
    {
        file_.seekg(static_cast<std::streamoff>(offset));
        file_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(size));
        return static_cast<bool>(file_);
    }

private:
    std::ifstream& file_;
    uint64_t size_;
};

class ElfReader {
public:
    ElfReader(ElfSource& source, ImageBuilder& builder)
        : source_(source)
        , size_(source.Size())
        , builder_(builder)
    {
    }

    ReadOutcome Read();

private:
    static ReadOutcome Bad(const std::string& what) { return { ReadStatus::Malformed, what }; }
    static ReadOutcome Unreadable() { return { ReadStatus::Unreadable, {} }; }

    // A field of a header or table entry read into memory.
    uint64_t Value(const std::vector<uint8_t>& bytes, uint64_t at, size_t width) const
    {
        uint64_t value = 0;
        for (size_t i = 0; i < width; ++i)
            value = value << 8 | bytes[at + (bigEndian_ ? i : width - 1 - i)];
        return value;
    }
    uint64_t Word(const std::vector<uint8_t>& bytes, uint64_t at) const { return Value(bytes, at, layout_->word); }
    // count bytes from offset, which lie in the file.
    std::optional<std::vector<uint8_t>> Load(uint64_t offset, uint64_t count)
    {
        std::vector<uint8_t> bytes(static_cast<size_t>(count));
        if (!source_.Read(offset, bytes.size(), bytes.data()))
            return std::nullopt;
        return bytes;
    }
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

    ElfSource& source_;
    uint64_t size_;
    ImageBuilder& builder_;
    const Layout* layout_ = nullptr;
    bool bigEndian_ = false;
    uint64_t phEntrySize_ = 0, phCount_ = 0;
    uint64_t shEntrySize_ = 0, shCount_ = 0;
    std::vector<uint8_t> programHeaders_;
    std::vector<uint8_t> sectionHeaders_;
    std::vector<Segment> segments_;
    std::vector<Piece> pieces_;
};

std::optional<ReadOutcome> ElfReader::ReadHeader()
{
    std::optional<std::vector<uint8_t>> header = Load(0, std::min<uint64_t>(size_, kElf64.headerSize));
    if (!header)
        return Unreadable();
    if (header->size() < 16
        || std::memcmp(header->data(),
               "\x7F"
               "ELF",
               4)
            != 0)
        return Bad("not an ELF file");
    const uint8_t elfClass = (*header)[4], byteOrder = (*header)[5];
    if (elfClass != 1 && elfClass != 2)
        return Bad("neither a 32- nor a 64-bit ELF file");
    if (byteOrder != 1 && byteOrder != 2)
        return Bad("an ELF file of unknown byte order");
    layout_ = elfClass == 1 ? &kElf32 : &kElf64;
    bigEndian_ = byteOrder == 2;
    if (header->size() < layout_->headerSize)
        return Bad("the ELF header is cut short");
    const uint64_t phOffset = Word(*header, layout_->phOffset);
    const uint64_t shOffset = Word(*header, layout_->shOffset);
    phEntrySize_ = Value(*header, layout_->phEntrySize, 2);
    phCount_ = Value(*header, layout_->phCount, 2);
    shEntrySize_ = Value(*header, layout_->shEntrySize, 2);
    shCount_ = shOffset == 0 ? 0 : Value(*header, layout_->shCount, 2);
    if (phCount_ > 0 && (phEntrySize_ < layout_->segmentSize || !TableInside(phOffset, phCount_, phEntrySize_)))
        return Bad("the program header table lies outside the file");
    if (shCount_ > 0 && (shEntrySize_ < layout_->sectionSize || !TableInside(shOffset, shCount_, shEntrySize_)))
        return Bad("the section header table lies outside the file");
    auto programHeaders = Load(phOffset, phCount_ * phEntrySize_);
    auto sectionHeaders = Load(shOffset, shCount_ * shEntrySize_);
    if (!programHeaders || !sectionHeaders)
        return Unreadable();
    programHeaders_ = std::move(*programHeaders);
    sectionHeaders_ = std::move(*sectionHeaders);
    return std::nullopt;
}

std::optional<ReadOutcome> ElfReader::ReadSegments()
{
    for (uint64_t i = 0; i < phCount_; ++i) {
        const uint64_t at = i * phEntrySize_;
        if (Value(programHeaders_, at + layout_->pType, 4) != kLoadSegment)
            continue;
        Segment segment { Word(programHeaders_, at + layout_->pOffset), Word(programHeaders_, at + layout_->pPhysical),
            Word(programHeaders_, at + layout_->pFileSize) };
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
        const uint64_t at = i * shEntrySize_;
        const uint64_t type = Value(sectionHeaders_, at + layout_->shType, 4);
        const uint64_t flags = Word(sectionHeaders_, at + layout_->shFlags);
        const uint64_t size = Word(sectionHeaders_, at + layout_->shSize);
        if (type == kNoSection || type == kNoteSection || type == kNoBitsSection || (flags & kAllocated) == 0
            || size == 0)
            continue;
        const uint64_t offset = Word(sectionHeaders_, at + layout_->shOffsetField);
        if (!Inside(offset, size))
            return Bad("section " + std::to_string(i) + " lies outside the file");
        pieces_.push_back({ LoadAddress(offset, size, Word(sectionHeaders_, at + layout_->shAddress)), offset, size });
    }
    return std::nullopt;
}

// In address order every byte that an earlier piece gave lies in one run up to the furthest end
// so far, so an overlap is compared with the image as it stands.
ReadOutcome ElfReader::PlacePieces()
{
    std::stable_sort(
        pieces_.begin(), pieces_.end(), [](const Piece& a, const Piece& b) { return a.address < b.address; });
    // The sections' bytes are in the file: reserving that much spares the copies of a growing image.
    builder_.Reserve(size_);
    uint64_t furthest = 0;
    for (const Piece& piece : pieces_) {
        uint8_t* out = builder_.Place(piece.address, static_cast<size_t>(piece.size));
        if (out == nullptr)
            continue;
        const uint64_t overlap = furthest > piece.address ? std::min(furthest - piece.address, piece.size) : 0;
        if (overlap > 0) {
            std::optional<std::vector<uint8_t>> earlier = Load(piece.offset, overlap);
            if (!earlier)
                return Unreadable();
            if (std::memcmp(out, earlier->data(), earlier->size()) != 0)
                return Bad("two sections overlap at " + AddressText(piece.address) + " with different bytes");
        }
        if (!source_.Read(piece.offset, static_cast<size_t>(piece.size), out))
            return Unreadable();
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
    MemorySource source(file);
    return ElfReader(source, builder).Read();
}

ReadOutcome ReadElfFile(const std::string& path, ImageBuilder& builder)
{
    std::ifstream file(PathFromUtf8(path), std::ios::binary);
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(PathFromUtf8(path), error);
    if (!file || error)
        return { ReadStatus::Unreadable, {} };
    DiskSource source(file, static_cast<uint64_t>(size));
    return ElfReader(source, builder).Read();
}

} // namespace kvw
