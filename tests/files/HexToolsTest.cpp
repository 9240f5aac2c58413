#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "files/IntelHex.h"
#include "tests/files/OtherTools.h"

namespace kvw {
namespace {

using test::Installed;
using test::RandomBytes;
using test::RunIn;

// HEX files made by common tools from a random binary must convert to the bytes the same tool
// gives back. The tools fill holes with zeros.
struct ToolCase {
    const char* intent;
    const char* tool; // the case is skipped when it is not installed
    size_t size; // random bytes in random.bin
    const char* toHex; // random.bin to made.hex
    const char* toBin; // made.hex to expected.bin
    const char* mustHold = ""; // a record the tool must have written for the case to mean anything
};

void PrintTo(const ToolCase& c, std::ostream* out)
{
    *out << c.intent;
}

class HexFromTools : public testing::TestWithParam<ToolCase> { };

TEST_P(HexFromTools, ConvertsToTheToolsOwnImage)
{
    const ToolCase& c = GetParam();
    if (!Installed(c.tool))
        GTEST_SKIP() << c.tool << " is not installed";
    test::TempFolder folder;
    folder.Write("random.bin", RandomBytes(c.size, static_cast<unsigned>(c.size)));
    ASSERT_EQ(RunIn(folder, c.toHex), 0) << c.toHex;
    ASSERT_EQ(RunIn(folder, c.toBin), 0) << c.toBin;
    ASSERT_NE(folder.Read("made.hex").find(c.mustHold), std::string::npos) << c.intent;

    HexImage converted = IntelHexFileToImage(folder.File("made.hex"), 0xFFFFFF, 0x00);
    ASSERT_EQ(converted.status, HexStatus::Ok) << c.intent;
    const std::string expected = folder.Read("expected.bin");
    ASSERT_EQ(converted.image.size(), expected.size()) << c.intent;
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), converted.image.begin(), [](char e, uint8_t b) {
        return static_cast<uint8_t>(e) == b;
    })) << c.intent;
}

constexpr const char* kLinearRecordOne = ":020000040001F9";
constexpr const char* kSrecToBin = "srec_cat made.hex -Intel -Output expected.bin -Binary";
constexpr const char* kObjcopyToBin = "objcopy -I ihex -O binary made.hex expected.bin";

INSTANTIATE_TEST_SUITE_P(Tools, HexFromTools,
    testing::Values(ToolCase { "srec_cat, 32 bytes a record", "srec_cat", 1000,
                        "srec_cat random.bin -Binary -Output made.hex -Intel", kSrecToBin },
        ToolCase { "srec_cat, 16 bytes a record, linear address records above 64 KB", "srec_cat", 200000,
            "srec_cat random.bin -Binary -Output made.hex -Intel -Output_Block_Size 16", kSrecToBin, kLinearRecordOne },
        ToolCase { "srec_cat, two copies with a hole between them", "srec_cat", 70000,
            "srec_cat random.bin -Binary random.bin -Binary -offset 0x30000 -Output made.hex -Intel", kSrecToBin },
        ToolCase {
            "objcopy, short file", "objcopy", 1000, "objcopy -I binary -O ihex random.bin made.hex", kObjcopyToBin },
        ToolCase { "objcopy, segment address records above 64 KB", "objcopy", 200000,
            "objcopy -I binary -O ihex random.bin made.hex", kObjcopyToBin, ":020000021000EC" },
        ToolCase { "objcopy, linear address records above 1 MB", "objcopy", 1200000,
            "objcopy -I binary -O ihex random.bin made.hex", kObjcopyToBin, ":020000040010EA" }));

} // namespace
} // namespace kvw
