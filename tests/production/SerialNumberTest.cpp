#include <gtest/gtest.h>

#include <filesystem>
#include <variant>

#include "platform/FilePath.h"
#include "production/ProductionSettings.h"
#include "production/SerialFormat.h"
#include "production/SerialSetting.h"
#include "tests/support/TempFolder.h"

namespace kvw::production {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(SerialFormatTest, EncodesEachFormatPaddedToTheWidth)
{
    struct Case {
        const char* intent;
        uint64_t number;
        int width;
        SerialFormat format;
        std::optional<Bytes> bytes;
    } cases[] = {
        { "little endian, low byte first", 0x123456, 4, SerialFormat::LittleEndian, Bytes { 0x56, 0x34, 0x12, 0 } },
        { "big endian, high byte first", 0x123456, 4, SerialFormat::BigEndian, Bytes { 0, 0x12, 0x34, 0x56 } },
        { "one byte holds 255", 255, 1, SerialFormat::LittleEndian, Bytes { 0xFF } },
        { "one byte does not hold 256", 256, 1, SerialFormat::BigEndian, std::nullopt },
        { "eight bytes hold the largest number", UINT64_MAX, 8, SerialFormat::BigEndian, Bytes(8, 0xFF) },
        { "packed BCD, two digits a byte", 1234, 3, SerialFormat::Bcd, Bytes { 0x00, 0x12, 0x34 } },
        { "BCD of 2 bytes holds 9999 at most", 10000, 2, SerialFormat::Bcd, std::nullopt },
        { "decimal digits, zero-padded", 42, 6, SerialFormat::Decimal, Bytes { '0', '0', '0', '0', '4', '2' } },
        { "decimal of 2 digits holds 99 at most", 100, 2, SerialFormat::Decimal, std::nullopt },
        { "hexadecimal digits in upper case", 0xBEEF, 5, SerialFormat::Hexadecimal, Bytes { '0', 'B', 'E', 'E', 'F' } },
        { "zero is a number", 0, 2, SerialFormat::Hexadecimal, Bytes { '0', '0' } },
        { "no width", 1, 0, SerialFormat::LittleEndian, std::nullopt },
        { "wider than eight bytes", 1, 9, SerialFormat::Decimal, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        EXPECT_EQ(EncodeSerial(c.number, c.width, c.format), c.bytes);
    }
}

TEST(SerialFormatTest, ReadsBackWhatItWritesAndNothingElse)
{
    for (SerialFormat format : { SerialFormat::LittleEndian, SerialFormat::BigEndian, SerialFormat::Bcd,
             SerialFormat::Decimal, SerialFormat::Hexadecimal }) {
        SCOPED_TRACE(FormatName(format));
        for (uint64_t number : { uint64_t { 0 }, uint64_t { 1000 }, LargestSerial(4, format) }) {
            auto bytes = EncodeSerial(number, 4, format);
            ASSERT_TRUE(bytes);
            EXPECT_EQ(DecodeSerial(*bytes, format), number);
        }
    }
    struct Case {
        const char* intent;
        Bytes bytes;
        SerialFormat format;
    } cases[] = {
        { "a BCD nibble past 9", { 0x12, 0x3A }, SerialFormat::Bcd },
        { "an erased chip is no BCD", { 0xFF, 0xFF }, SerialFormat::Bcd },
        { "a letter among decimal digits", { '1', 'A' }, SerialFormat::Decimal },
        { "lower case is not how hexadecimal is written", { '0', 'b' }, SerialFormat::Hexadecimal },
        { "no bytes", {}, SerialFormat::LittleEndian },
        { "more than eight bytes", Bytes(9, 0), SerialFormat::BigEndian },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        EXPECT_EQ(DecodeSerial(c.bytes, c.format), std::nullopt);
    }
}

TEST(SerialSettingTest, ParsesTheCommandLineForm)
{
    auto parsed = ParseSerialSetting("0x1FF0:4:bcd:1000:5");
    ASSERT_TRUE(std::holds_alternative<SerialSetting>(parsed)) << std::get<std::string>(parsed);
    EXPECT_EQ(std::get<SerialSetting>(parsed),
        (SerialSetting { .address = 0x1FF0, .width = 4, .format = SerialFormat::Bcd, .start = 1000, .step = 5 }));

    auto defaultStep = ParseSerialSetting("16:2:hex:0x10");
    ASSERT_TRUE(std::holds_alternative<SerialSetting>(defaultStep));
    EXPECT_EQ(std::get<SerialSetting>(defaultStep),
        (SerialSetting { .address = 16, .width = 2, .format = SerialFormat::Hexadecimal, .start = 16, .step = 1 }));
    EXPECT_EQ(SettingText(std::get<SerialSetting>(defaultStep)), "0x10:2:hex:16:1");
}

TEST(SerialSettingTest, RefusesWhatCannotBeStamped)
{
    struct Case {
        const char* text;
        const char* problem;
    } cases[] = {
        { "0x10:4:le", "ADDRESS:WIDTH:FORMAT:START[:STEP]" },
        { "0x10:4:le:1:1:1", "ADDRESS:WIDTH:FORMAT:START[:STEP]" },
        { "0x10:4:le:1:", "step" },
        { "0x100000000:4:le:1", "address" },
        { "zz:4:le:1", "address" },
        { "0:0:le:1", "width" },
        { "0:9:le:1", "width" },
        { "0:4:ascii:1", "format" },
        { "0:4:le:-1", "start" },
        { "0:4:le:1:0", "step" },
        { "0:1:dec:10", "does not fit" },
        { "0:1:le:0x100", "does not fit" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = ParseSerialSetting(c.text);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
        EXPECT_NE(std::get<std::string>(parsed).find(c.problem), std::string::npos) << std::get<std::string>(parsed);
    }
}

TEST(SerialSettingTest, SeriesEndsWhereTheStampOrTheStoreEnds)
{
    auto series = SeriesOf(
        { .address = 0x17F0, .width = 2, .format = SerialFormat::Decimal, .start = 5, .step = 3 }, "KV16A08");
    EXPECT_EQ(series.last, 99u);
    EXPECT_EQ(series.name, "KV16A08 0x17F0:2") << "named by the chip, the address and the width alone";
    EXPECT_EQ(series.place, "0x17F0:2");
    EXPECT_EQ(series.format, "dec");
    EXPECT_EQ(series.step, 3u);
    auto wide = SeriesOf({ .width = 8, .format = SerialFormat::LittleEndian, .start = 1, .step = 1 }, "KV16A08");
    EXPECT_EQ(wide.last, uint64_t { INT64_MAX } - 1) << "the counter's next value must fit a signed 64-bit column";
}

TEST(ProductionSettingsTest, KeepsTheStoreTheSerialSettingAndTheTrustedKeyBetweenRuns)
{
    test::TempFolder folder;
    EXPECT_EQ(ReadProductionSettings(folder.path()), ProductionSettings {}) << "no file, no settings";
    ProductionSettings settings { .store = "postgresql://writer@db/production",
        .serial = SerialSetting { .address = 0x1FF0, .width = 4, .format = SerialFormat::Bcd, .start = 7, .step = 2 },
        .trustedJobKey = "/etc/kvw7310/line.pub" };
    ASSERT_TRUE(WriteProductionSettings(folder.path(), settings));
    EXPECT_EQ(ReadProductionSettings(folder.path()), settings);

    ASSERT_TRUE(WriteProductionSettings(folder.path(), { .store = "postgresql://writer:s3cret@db/production" }));
    EXPECT_EQ(folder.Read(kSettingsFileName).find("s3cret"), std::string::npos)
        << "the password stays in libpq's places";
    EXPECT_EQ(ReadProductionSettings(folder.path()).store, "postgresql://writer@db/production");

    folder.Write(kSettingsFileName, "Serial=0x10:9:le:1\r\nStore=host=db\r\n");
    EXPECT_EQ(ReadProductionSettings(folder.path()), (ProductionSettings { .store = "host=db" }))
        << "a setting that does not read is none";
}

TEST(ProductionSettingsTest, LiesInAFolderNamedOutsideAscii)
{
    test::TempFolder folder;
    // "測試/" in UTF-8, as the program keeps every file name; Windows opens it by its wide name.
    const std::string named = folder.File("\xE6\xB8\xAC\xE8\xA9\xA6/");
    ASSERT_TRUE(std::filesystem::create_directory(PathFromUtf8(named)));
    ASSERT_TRUE(WriteProductionSettings(named, { .trustedJobKey = "line.pub" }));
    EXPECT_TRUE(std::filesystem::exists(PathFromUtf8(named + kSettingsFileName)));
    EXPECT_EQ(ReadProductionSettings(named).trustedJobKey, "line.pub");
}

} // namespace
} // namespace kvw::production
