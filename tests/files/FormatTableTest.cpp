#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "files/FirmwareImage.h"
#include "tests/files/OtherTools.h"

namespace kvw {
namespace {

using test::Installed;
using test::RandomBytes;
using test::RunIn;

// One firmware, two pieces with a gap between them, written by other programs in every format
// and read back by them as well as by us: every reading must give the same image.
constexpr size_t kFirstSize = 3000;
constexpr size_t kSecondAt = 0x1400;
constexpr size_t kSecondSize = 700;

struct FormatCase {
    const char* intent;
    const char* file; // the name the writer gives
    uint64_t origin; // the file address of the firmware's first byte
    const char* write; // a.bin and b.bin, at origin and origin + 0x1400, to file
    const char* readBack; // file to check.bin, from the origin, 0xFF in the gap
    const char* mustHold = ""; // what the writer must have written for the case to mean anything
};

void PrintTo(const FormatCase& c, std::ostream* out)
{
    *out << c.intent;
}

class FormatTable : public testing::TestWithParam<FormatCase> { };

// Two pieces placed by a linker script: the second linked in RAM but stored after the first, as a
// microcontroller's initialised data are, and a .bss that must load nothing.
constexpr const char* kLinkerScript = R"(SECTIONS {
  .text 0x08000000 : { a.o(.data) }
  .data 0x20000000 : AT(0x08001400) { b.o(.data) }
  .bss (NOLOAD) : { . = . + 0x100; }
  /DISCARD/ : { *(.note*) }
}
)";

TEST_P(FormatTable, EveryReadingGivesTheSameImage)
{
    const FormatCase& c = GetParam();
    if (!Installed("objcopy") || !Installed("srec_cat"))
        GTEST_SKIP() << "objcopy (binutils) and srec_cat (srecord) are needed";
    test::TempFolder folder;
    const std::string first = RandomBytes(kFirstSize, 1);
    const std::string second = RandomBytes(kSecondSize, 2);
    folder.Write("a.bin", first);
    folder.Write("b.bin", second);
    folder.Write("fw.ld", kLinkerScript);
    const std::string expected = first + std::string(kSecondAt - kFirstSize, '\xFF') + second;

    ASSERT_EQ(RunIn(folder, c.write), 0) << c.write;
    ASSERT_NE(folder.Read(c.file).find(c.mustHold), std::string::npos) << c.intent;
    ASSERT_EQ(RunIn(folder, c.readBack), 0) << c.readBack;
    ASSERT_EQ(folder.Read("check.bin"), expected) << "the other program reads back what it wrote";

    FirmwareImage read = ReadFirmwareImage(folder.File(c.file), { .limit = 0x10000, .fill = 0xFF, .base = c.origin });
    ASSERT_EQ(read.status, ImageStatus::Loaded) << read.message;
    EXPECT_EQ(std::string(read.image.begin(), read.image.end()), expected);
}

// Pieces at the origin for srec_cat.
#define SREC_PIECES(origin, second) "srec_cat a.bin -binary -offset " origin " b.bin -binary -offset " second
#define SREC_READ(file, origin)                                                                                        \
    "srec_cat " file " -offset -" origin " -o moved.srec && srec_cat moved.srec -fill 0xFF -over moved.srec -o "       \
    "check.bin -binary"
#define OBJCOPY_READ(format, file) "objcopy -I " format " --gap-fill 0xff -O binary " file " check.bin"
#define LINKED(emulation, objects)                                                                                     \
    "objcopy -I binary -O " objects " a.bin a.o && objcopy -I binary -O " objects " b.bin b.o && ld -m " emulation     \
    " -T fw.ld -o fw.elf a.o b.o"

INSTANTIATE_TEST_SUITE_P(Tools, FormatTable,
    testing::Values(FormatCase { "S19 by srec_cat, 16-bit addresses, count and end records", "fw.s19", 0x1000,
                        SREC_PIECES("0x1000", "0x2400") " -o fw.s19 -address-length=2 -execution-start-address=0x1000",
                        SREC_READ("fw.s19", "0x1000"), "\nS9" },
        FormatCase { "S28 by srec_cat, CR LF, 16 bytes a record", "fw.s28", 0x10000,
            SREC_PIECES("0x10000", "0x11400") " -o fw.s28 -address-length=3 -Output_Block_Size 16 "
                                              "-line-termination=crlf -execution-start-address=0x10000",
            SREC_READ("fw.s28", "0x10000"), "\r\nS2" },
        FormatCase { "S37 by srec_cat, no end record", "fw.s37", 0x08000000,
            SREC_PIECES("0x08000000", "0x08001400") " -o fw.s37", SREC_READ("fw.s37", "0x08000000"), "S3" },
        FormatCase { "S-records by objcopy from a linked ELF's load addresses", "fw.mot", 0x08000000,
            LINKED("elf_i386", "elf32-i386") " && objcopy -O srec fw.elf fw.mot", OBJCOPY_READ("srec", "fw.mot"),
            "S3" },
        FormatCase { "Intel HEX by srec_cat above the chip", "fw.hex", 0x08000000,
            SREC_PIECES("0x08000000", "0x08001400") " -o fw.hex -intel", OBJCOPY_READ("ihex", "fw.hex"), ":02000004" },
        FormatCase { "ELF by objcopy, 32-bit little endian sections, no segments", "fw.elf", 0x08000000,
            SREC_PIECES("0x08000000", "0x08001400") " -o fw.s37 && objcopy -I srec -O elf32-little fw.s37 fw.elf",
            OBJCOPY_READ("elf32-little", "fw.elf") },
        FormatCase { "ELF by objcopy, 32-bit big endian", "fw.axf", 0x08000000,
            SREC_PIECES("0x08000000", "0x08001400") " -o fw.s37 && objcopy -I srec -O elf32-big fw.s37 fw.axf",
            OBJCOPY_READ("elf32-big", "fw.axf") },
        FormatCase { "ELF by objcopy, 64-bit little endian", "fw.out", 0x08000000,
            SREC_PIECES("0x08000000", "0x08001400") " -o fw.s37 && objcopy -I srec -O elf64-little fw.s37 fw.out",
            OBJCOPY_READ("elf64-little", "fw.out") },
        FormatCase { "ELF by objcopy, 64-bit big endian", "fw.elf", 0x08000000,
            SREC_PIECES("0x08000000", "0x08001400") " -o fw.s37 && objcopy -I srec -O elf64-big fw.s37 fw.elf",
            OBJCOPY_READ("elf64-big", "fw.elf") },
        FormatCase { "ELF linked by ld, 32-bit: data stored at its load address, .bss not loaded", "fw.elf", 0x08000000,
            LINKED("elf_i386", "elf32-i386"), OBJCOPY_READ("elf32-i386", "fw.elf") },
        FormatCase { "ELF linked by ld, 64-bit", "fw.elf", 0x08000000, LINKED("elf_x86_64", "elf64-x86-64"),
            OBJCOPY_READ("elf64-x86-64", "fw.elf") },
        // objcopy reads the linked file before its section headers are cut off.
        FormatCase { "ELF without section headers: the loadable segments", "fw.elf", 0x08000000,
            LINKED("elf_i386", "elf32-i386") " && " OBJCOPY_READ(
                "elf32-i386", "fw.elf") " && printf '\\0\\0\\0\\0' | dd of=fw.elf bs=1 seek=32 conv=notrunc"
                                        " && printf '\\0\\0' | dd of=fw.elf bs=1 seek=48 conv=notrunc",
            "true" }));

} // namespace
} // namespace kvw
