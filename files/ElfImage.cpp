/*
 * Reads an ELF file's loadable bytes into an ImageBuilder. The header comes first, because it
 * fixes the field layout and byte order that later field reads depend on. Load segments are
 * gathered next, since a section's load address is looked up among them. Sections, or the segments
 * themselves when there is no section table, become pieces that are sorted by address, checked for
 * conflicting overlaps and copied. The first step that finds a fault ends the reading, and the
 * builder is not touched before the placing step, so a bad table leaves it as it was.
 */
#include "files/ElfImage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "files/HexDigits.h"
#include "files/ImageBuilder.h"
#include "platform/MappedFile.h"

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

// One load segment: where its bytes start in the file, the physical address they load at and how
// many bytes the file holds.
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

// The values follow the order of Layout's fields, so a field added or moved there must be added or
// moved in both rows. The 64-bit row is not the 32-bit row doubled: a segment's physical address,
// for example, is at 12 in one and 24 in the other.
constexpr Layout kElf32 { 52, 28, 32, 42, 44, 46, 48, 32, 0, 4, 12, 16, 40, 4, 8, 16, 20, 12, 4 };
constexpr Layout kElf64 { 64, 32, 40, 54, 56, 58, 60, 56, 0, 8, 24, 32, 64, 4, 8, 24, 32, 16, 8 };

class ElfReader {
public:
    ElfReader(std::string_view file, ImageBuilder& builder)
        : file_(reinterpret_cast<const uint8_t*>(file.data()), file.size())
        , size_(file.size())
        , builder_(builder)
    {
    }

    ReadOutcome Read();

private:
    static ReadOutcome Bad(const std::string& what) { return { ReadStatus::Malformed, what }; }

    // A field of a header or table entry.
    uint64_t Value(std::span<const uint8_t> bytes, uint64_t at, size_t width) const
    {
        // Takes the most significant byte first, whichever end it lies at. The little-endian bytes
        // 34 12 with width 2 give 0x12 from at + 1, then 0x12 << 8 | 0x34 = 0x1234. There is no
        // bounds check here: the caller has already made sure that the entry lies in bytes.
        uint64_t value = 0;
        for (size_t i = 0; i < width; ++i)
            value = value << 8 | bytes[at + (bigEndian_ ? i : width - 1 - i)];
        return value;
    }
    uint64_t Word(std::span<const uint8_t> bytes, uint64_t at) const { return Value(bytes, at, layout_->word); }
    // count bytes from offset, which lie in the file; none for a count of 0, wherever offset
    // points, as a table of no entries may give any offset.
    std::span<const uint8_t> Bytes(uint64_t offset, uint64_t count) const
    {
        if (count == 0)
            return {};
        return file_.subspan(static_cast<size_t>(offset), static_cast<size_t>(count));
    }
    // Compares by subtraction because offset + size could wrap round 64 bits and seem small. In a
    // file of 100 bytes, offset 90 with size 20 fails, as 20 is more than the 10 bytes left.
    bool Inside(uint64_t offset, uint64_t size) const { return offset <= size_ && size <= size_ - offset; }
    // Whether a table of count entries lies in the file.
    bool TableInside(uint64_t offset, uint64_t count, uint64_t entrySize) const
    {
        // The division bounds count before it is multiplied, so the product cannot overflow; an
        // entry size of 0 is taken first because it cannot divide. In a file of 1,000 bytes with
        // entries of 40, at most 25 entries get as far as Inside.
        return entrySize == 0 || count <= size_ / entrySize ? Inside(offset, count * entrySize) : false;
    }

    std::optional<ReadOutcome> ReadHeader();
    std::optional<ReadOutcome> ReadSegments();
    std::optional<ReadOutcome> ReadSections();
    uint64_t LoadAddress(uint64_t offset, uint64_t size, uint64_t address) const;
    ReadOutcome PlacePieces();

    // A view only: the caller's bytes must outlive the reader, as must the header and table spans
    // cut from it.
    std::span<const uint8_t> file_;
    uint64_t size_;
    ImageBuilder& builder_;
    // Null until ReadHeader has recognised the class, so Word must not be called before that.
    const Layout* layout_ = nullptr;
    bool bigEndian_ = false;
    uint64_t phEntrySize_ = 0, phCount_ = 0;
    uint64_t shEntrySize_ = 0, shCount_ = 0;
    std::span<const uint8_t> programHeaders_;
    std::span<const uint8_t> sectionHeaders_;
    std::vector<Segment> segments_;
    std::vector<Piece> pieces_;
};

std::optional<ReadOutcome> ElfReader::ReadHeader()
{
    // Takes up to the larger header's 64 bytes, since the class that decides the real size is
    // itself in the header. A shorter file gives a shorter span, which the checks below must allow
    // for.
    const std::span<const uint8_t> header = Bytes(0, std::min<uint64_t>(size_, kElf64.headerSize));
    // The first 16 bytes hold the class and byte order in both classes, so they can be read before
    // a layout is chosen. The magic is written as two literals because E is a hexadecimal digit
    // and would otherwise be taken into the \x7F escape.
    if (header.size() < 16
        || std::memcmp(header.data(),
               "\x7F"
               "ELF",
               4)
            != 0)
        return Bad("not an ELF file");
    const uint8_t elfClass = header[4], byteOrder = header[5];
    if (elfClass != 1 && elfClass != 2)
        return Bad("neither a 32- nor a 64-bit ELF file");
    if (byteOrder != 1 && byteOrder != 2)
        return Bad("an ELF file of unknown byte order");
    layout_ = elfClass == 1 ? &kElf32 : &kElf64;
    bigEndian_ = byteOrder == 2;
    // Must come before the first Word call: a 64-bit file of 60 bytes passes the 16-byte test but
    // would have its last header fields read past the end.
    if (header.size() < layout_->headerSize)
        return Bad("the ELF header is cut short");
    const uint64_t phOffset = Word(header, layout_->phOffset);
    const uint64_t shOffset = Word(header, layout_->shOffset);
    phEntrySize_ = Value(header, layout_->phEntrySize, 2);
    phCount_ = Value(header, layout_->phCount, 2);
    shEntrySize_ = Value(header, layout_->shEntrySize, 2);
    // An offset of 0 means that there is no section table, whatever the count field says. The
    // count of 0 then makes Read fall back on the segments.
    shCount_ = shOffset == 0 ? 0 : Value(header, layout_->shCount, 2);
    // Entries may be larger than the known structure, since the tables are walked by the file's
    // own entry size. Smaller ones are refused because their fields would be read from the next
    // entry or past the table.
    if (phCount_ > 0 && (phEntrySize_ < layout_->segmentSize || !TableInside(phOffset, phCount_, phEntrySize_)))
        return Bad("the program header table lies outside the file");
    if (shCount_ > 0 && (shEntrySize_ < layout_->sectionSize || !TableInside(shOffset, shCount_, shEntrySize_)))
        return Bad("the section header table lies outside the file");
    programHeaders_ = Bytes(phOffset, phCount_ * phEntrySize_);
    sectionHeaders_ = Bytes(shOffset, shCount_ * shEntrySize_);
    return std::nullopt;
}

std::optional<ReadOutcome> ElfReader::ReadSegments()
{
    for (uint64_t i = 0; i < phCount_; ++i) {
        const uint64_t at = i * phEntrySize_;
        // Other segment types are passed over before their range is checked, so a bad offset in
        // one of them does not refuse the file.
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
    // The first segment that holds the whole section decides. With a segment at offset 0x1000,
    // physical 0x08000000 and file size 0x200, a section at offset 0x1100 of 0x80 bytes lies 0x100
    // in, fits the 0x100 bytes left and loads at 0x08000100. The tests run in this order so that
    // neither subtraction goes below zero.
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
        // These are skipped before the range check, because a section without file contents, such
        // as .bss, may give an offset and size that do not lie in the file.
        if (type == kNoSection || type == kNoteSection || type == kNoBitsSection || (flags & kAllocated) == 0
            || size == 0)
            continue;
        const uint64_t offset = Word(sectionHeaders_, at + layout_->shOffsetField);
        if (!Inside(offset, size))
            return Bad("section " + std::to_string(i) + " lies outside the file");
        // Needs segments_ filled already; otherwise the section would be placed at its own
        // address, which for initialised data is often its address in RAM and not where it is
        // stored.
        pieces_.push_back({ LoadAddress(offset, size, Word(sectionHeaders_, at + layout_->shAddress)), offset, size });
    }
    return std::nullopt;
}

// In address order every byte that an earlier piece gave lies in one run up to the furthest end
// so far, so an overlap is compared with the image as it stands.
ReadOutcome ElfReader::PlacePieces()
{
    // Stable, so pieces with the same address keep their table order and the result does not
    // depend on the sort.
    std::stable_sort(
        pieces_.begin(), pieces_.end(), [](const Piece& a, const Piece& b) { return a.address < b.address; });
    // The sections' bytes are in the file: reserving that much spares the copies of a growing image.
    builder_.Reserve(size_);
    uint64_t furthest = 0;
    for (const Piece& piece : pieces_) {
        const std::span<const uint8_t> bytes = Bytes(piece.offset, piece.size);
        // Only the front of a piece can overlap what came before. After a piece at 0x100 of 0x80
        // bytes, furthest is 0x180; a piece at 0x170 of 0x20 bytes then has min(0x10, 0x20) = 0x10
        // bytes to compare. A piece beyond furthest compares none.
        const uint64_t overlap = furthest > piece.address ? std::min(furthest - piece.address, piece.size) : 0;
        if (!builder_.Holds(piece.address, bytes.first(static_cast<size_t>(overlap))))
            return Bad("two sections overlap at " + AddressText(piece.address) + " with different bytes");
        // A refused piece does not end the loop: the builder still follows the addresses of the
        // rest for its message. furthest stays put, as nothing was placed. The caller learns of
        // the refusal from the builder's status, not from the outcome returned here.
        if (builder_.Copy(piece.address, bytes))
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
    // With a section table the segments serve only to find addresses. Without one they are the
    // pieces, and those with no file bytes are left out.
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
    // The mapping must stay open until ReadElfBytes returns, as the reader works on views into it.
    // The builder copies what it keeps, so nothing refers to the mapping afterwards.
    std::optional<MappedFile> file = MappedFile::Open(path);
    if (!file)
        return { ReadStatus::Unreadable, {} };
    return ReadElfBytes(file->bytes(), builder);
}

} // namespace kvw
