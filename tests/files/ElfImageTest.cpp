/*
 * Feeds small ELF files built in memory to ReadElfBytes and compares the image that an
 * ImageBuilder collects from them. ElfWriter lays out the file for either word size and byte
 * order, and ReadElf runs the reader and returns its outcome together with the image. The tests
 * cover loading by section, loading by segment when there are no section headers, overlapping
 * data, and the messages for broken files.
 */
#include "files/ElfImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/ImageBuilder.h"

namespace kvw {
namespace {

// Values from the ELF format. kLoad is a segment type, while kProgBits, kNote and kNoBits are
// section types, so the shared value 1 has no meaning across the two; kAlloc is a bit in the
// section flags.
constexpr uint32_t kLoad = 1;
constexpr uint32_t kProgBits = 1;
constexpr uint32_t kNote = 7;
constexpr uint32_t kNoBits = 8;
constexpr uint64_t kAlloc = 2;

// Offsets are counted from the start of the data, which lies at kDataAt in the file.
constexpr uint64_t kDataAt = 0x100;

// The offset counts from kDataAt, and Write adds that. The two addresses are kept apart because
// the tests need data that is linked at one address and stored at another.
struct TestSegment {
    uint32_t type;
    uint64_t offset, virtualAddress, physicalAddress, fileSize;
};

struct TestSection {
    uint32_t type;
    uint64_t flags, address, offset, size;
};

// A small ELF file written field by field: the header, the program headers after it, the data at
// kDataAt, the section headers after the data (a null section first, as linkers write).
class ElfWriter {
public:
    ElfWriter(bool is64, bool bigEndian)
        : is64_(is64)
        , big_(bigEndian)
    {
    }

    // Appends field by field, so the order of the Put calls is the file layout. An empty list of
    // segments or sections gives a table offset and count of 0, which means that the table does
    // not exist.
    std::string Write(const std::string& data, const std::vector<TestSegment>& segments,
        const std::vector<TestSection>& sections) const
    {
        // The literal is split because 'E' is a hex digit and would otherwise be read as part of
        // the \x escape.
        std::string file = "\x7F"
                           "ELF";
        file += static_cast<char>(is64_ ? 2 : 1);
        file += static_cast<char>(big_ ? 2 : 1);
        file += '\x01';
        file.resize(16, '\0');
        const size_t headerSize = is64_ ? 64 : 52, phSize = is64_ ? 56 : 32, shSize = is64_ ? 64 : 40;
        const uint64_t shOffset = sections.empty() ? 0 : kDataAt + data.size();
        Put(file, 2, 2); // executable
        Put(file, 0x28, 2); // any machine
        Put(file, 1, 4);
        Put(file, 0, Word()); // entry
        Put(file, segments.empty() ? 0 : headerSize, Word());
        Put(file, shOffset, Word());
        Put(file, 0, 4);
        Put(file, headerSize, 2);
        Put(file, phSize, 2);
        Put(file, segments.size(), 2);
        Put(file, shSize, 2);
        // One more than the sections given, for the null section in front of them. The first
        // section of a test is therefore section 1 in messages.
        Put(file, sections.empty() ? 0 : sections.size() + 1, 2);
        Put(file, 0, 2);
        for (const TestSegment& s : segments) {
            Put(file, s.type, 4);
            // The flags come right after the type in a 64-bit program header, but after the memory
            // size in a 32-bit one; hence the two opposite conditions in this loop.
            if (is64_)
                Put(file, 0, 4);
            Put(file, kDataAt + s.offset, Word());
            Put(file, s.virtualAddress, Word());
            Put(file, s.physicalAddress, Word());
            Put(file, s.fileSize, Word());
            // The memory size, written equal to the file size.
            Put(file, s.fileSize, Word());
            if (!is64_)
                Put(file, 0, 4);
            Put(file, 0, Word());
        }
        // Pads up to the data. The headers must fit into these 0x100 bytes or the resize would cut
        // them: that allows three segments in a 64-bit file (64 + 3 * 56 = 232) and six in a
        // 32-bit one.
        file.resize(kDataAt, '\0');
        file += data;
        if (!sections.empty())
            file += std::string(shSize, '\0');
        for (const TestSection& s : sections) {
            Put(file, 0, 4);
            Put(file, s.type, 4);
            Put(file, s.flags, Word());
            Put(file, s.address, Word());
            Put(file, kDataAt + s.offset, Word());
            Put(file, s.size, Word());
            Put(file, 0, 4);
            Put(file, 0, 4);
            Put(file, 0, Word());
            Put(file, 0, Word());
        }
        return file;
    }

private:
    size_t Word() const { return is64_ ? 8 : 4; }
    void Put(std::string& file, uint64_t value, size_t width) const
    {
        for (size_t i = 0; i < width; ++i) {
            // Picks the byte for position i: 0x0102 in two bytes shifts by 8 and then 0 in
            // big-endian order, giving 01 02, and by 0 and then 8 in little-endian order, giving
            // 02 01.
            const size_t shift = 8 * (big_ ? width - 1 - i : i);
            file += static_cast<char>(value >> shift);
        }
    }

    bool is64_;
    bool big_;
};

struct ElfRead {
    ReadOutcome outcome;
    std::vector<uint8_t> image;
};

ElfRead ReadElf(const std::string& file, uint64_t base = 0x08000000)
{
    // Image offsets count from the base, so address 0x08000008 is byte 8. The fill 0xEE does not
    // occur in the test data, which makes gaps visible in the result.
    ImageBuilder builder({ .limit = 0x10000, .fill = 0xEE, .base = base });
    ReadOutcome outcome = ReadElfBytes(file, builder);
    // The image is taken only if every placement succeeded; otherwise it stays empty and the
    // outcome tells why.
    return { outcome, builder.Status() == PlaceStatus::Ok ? builder.TakeImage() : std::vector<uint8_t> {} };
}

const std::string kData = "\x01\x02\x03\x04\x05\x06\x07\x08";

TEST(ElfImageTest, SectionsLoadAtTheirSegmentsPhysicalAddress)
{
    // .text at 0x08000000; .data linked at 0x20000000 but stored after it at 0x08000004 (its
    // segment's physical address); .bss, a note and a section that is not allocated give nothing.
    const std::vector<TestSegment> segments {
        { kLoad, 0, 0x08000000, 0x08000000, 4 },
        { kLoad, 4, 0x20000000, 0x08000006, 4 },
    };
    const std::vector<TestSection> sections {
        { kProgBits, kAlloc, 0x08000000, 0, 4 },
        { kProgBits, kAlloc, 0x20000000, 4, 4 },
        { kNoBits, kAlloc, 0x20000004, 8, 0x100 },
        { kNote, kAlloc, 0x08000100, 0, 8 },
        { kProgBits, 0, 0, 0, 8 },
    };
    for (bool is64 : { false, true })
        for (bool big : { false, true }) {
            SCOPED_TRACE(std::string(is64 ? "64" : "32") + (big ? " big" : " little") + " endian");
            ElfRead read = ReadElf(ElfWriter(is64, big).Write(kData, segments, sections));
            ASSERT_EQ(read.outcome.status, ReadStatus::Read) << read.outcome.problem;
            // The second section is linked at 0x20000000, but its segment's physical address is
            // 0x08000006. Its bytes 5 to 8 therefore start at offset 6, and offsets 4 and 5 keep
            // the fill.
            EXPECT_EQ(read.image, (std::vector<uint8_t> { 1, 2, 3, 4, 0xEE, 0xEE, 5, 6, 7, 8 }));
        }
}

TEST(ElfImageTest, WithoutSectionHeadersTheSegmentsFileBytesLoad)
{
    ElfRead read = ReadElf(ElfWriter(true, true)
                               .Write(kData,
                                   { { kLoad, 4, 0, 0x08000000, 4 }, { 4 /* note */, 0, 0, 0x08000000, 8 },
                                       { kLoad, 0, 0, 0x08000008, 2 } },
                                   {}));
    ASSERT_EQ(read.outcome.status, ReadStatus::Read) << read.outcome.problem;
    // The first segment takes the data from offset 4 and lands at 0, the last takes the first two
    // bytes and lands at 8. The gap between them stays filled, since the note segment of type 4 is
    // not loaded although its address would cover it.
    EXPECT_EQ(read.image, (std::vector<uint8_t> { 5, 6, 7, 8, 0xEE, 0xEE, 0xEE, 0xEE, 1, 2 }));
}

TEST(ElfImageTest, OverlappingSectionsMustAgree)
{
    // The second section starts at data offset 4 and address 0x08000002, so its bytes 3, 4 fall on
    // the same 3, 4 of the first. Two sections of 4 bytes sharing 2 make an image of 6.
    const std::string same = "\x01\x02\x03\x04\x03\x04\x05\x06";
    ElfRead agree = ReadElf(
        ElfWriter(false, false)
            .Write(same, {}, { { kProgBits, kAlloc, 0x08000000, 0, 4 }, { kProgBits, kAlloc, 0x08000002, 4, 4 } }));
    ASSERT_EQ(agree.outcome.status, ReadStatus::Read) << agree.outcome.problem;
    EXPECT_EQ(agree.image, (std::vector<uint8_t> { 1, 2, 3, 4, 5, 6 }));

    // With kData the second section brings 5, 6 where the first has placed 3, 4, so they already
    // differ at the first shared address.
    ElfRead differ = ReadElf(
        ElfWriter(false, false)
            .Write(kData, {}, { { kProgBits, kAlloc, 0x08000000, 0, 4 }, { kProgBits, kAlloc, 0x08000002, 4, 4 } }));
    EXPECT_EQ(differ.outcome.status, ReadStatus::Malformed);
    EXPECT_EQ(differ.outcome.problem, "two sections overlap at 0x08000002 with different bytes");
}

TEST(ElfImageTest, BrokenFilesAreRefusedSayingWhy)
{
    const ElfWriter writer(false, false);
    // 40 bytes are fewer than the 52 of a 32-bit header, though enough to hold the magic and the
    // class.
    std::string cutHeader = writer.Write(kData, {}, {}).substr(0, 40);
    std::string badClass = writer.Write(kData, {}, {});
    // Byte 4 holds the class, 1 for 32-bit and 2 for 64-bit.
    badClass[4] = 3;
    // In the last case the table needs 2 * 40 = 80 bytes after the 8 data bytes, and the cut
    // leaves 50. It must be refused as a whole, even though the null section's header is still
    // complete.
    struct Case {
        const char* intent;
        std::string file;
        const char* problem;
    } cases[] = {
        { "no magic",
            "\x7F"
            "ELX"
                + std::string(60, '\0'),
            "not an ELF file" },
        { "neither class", badClass, "neither a 32- nor a 64-bit ELF file" },
        { "header cut short", cutHeader, "the ELF header is cut short" },
        { "section beyond the end", writer.Write(kData, {}, { { kProgBits, kAlloc, 0x08000000, 4, 0x100 } }),
            "section 1 lies outside the file" },
        { "segment beyond the end", writer.Write(kData, { { kLoad, 0, 0, 0x08000000, 0x1000 } }, {}),
            "segment 0 lies outside the file" },
        { "section headers cut off",
            writer.Write(kData, {}, { { kProgBits, kAlloc, 0x08000000, 0, 4 } }).substr(0, kDataAt + 8 + 50),
            "the section header table lies outside the file" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        ElfRead read = ReadElf(c.file);
        EXPECT_EQ(read.outcome.status, ReadStatus::Malformed);
        EXPECT_EQ(read.outcome.problem, c.problem);
    }
}

TEST(ElfImageTest, NothingLoadableLeavesTheBuilderEmpty)
{
    // A kNoBits section has a size but no bytes in the file. Reading it succeeds without placing
    // anything, so a caller has to ask HasData to learn that the file held nothing to load.
    ImageBuilder builder({ .limit = 0x10000, .fill = 0xFF });
    ASSERT_EQ(
        ReadElfBytes(ElfWriter(false, false).Write(kData, {}, { { kNoBits, kAlloc, 0, 0, 0x100 } }), builder).status,
        ReadStatus::Read);
    EXPECT_FALSE(builder.HasData());
}

} // namespace
} // namespace kvw
