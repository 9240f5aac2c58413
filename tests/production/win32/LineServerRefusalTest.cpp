/*
 * Checks that a database object given a connection string turns down the store's calls with one
 * and the same text, and that a second object on the same folder then works normally. The order
 * matters: the second half looks for what the refused calls could have left behind, a stored row
 * or a used serial number.
 */
#include <gtest/gtest.h>

#include "production/ProductionDatabase.h"
#include "tests/support/TempFolder.h"

namespace kvw::production {
namespace {

// The Windows build reaches no line's server: a connection string is refused in every call of
// the store, with the reason told, and nothing goes to the station's own file instead.
TEST(LineServerRefusalTest, ALineServerIsRefusedAndTheStationsFileKeepsWorking)
{
    test::TempFolder folder;
    const ProductionRow row { .id = "r1", .timeUtc = "2026-12-20T10:00:00.000Z", .chip = "KV16A08", .kind = "auto" };
    const SerialSeries series {
        .name = "KV16A08 0x0:4", .place = "0x0:4", .format = "le", .start = 1000, .step = 1, .last = 0xFFFFFFFF
    };
    {
        // Lives in its own scope, so it is destroyed before the station's database opens the same
        // folder.
        ProductionDatabase line(folder.path(), "postgresql://writer@db.line.local/production");
        EXPECT_EQ(line.refusal().kind(), StoreFailure::Refused);
        const std::string refusal = line.refusal().text();
        EXPECT_NE(refusal.find("on this station only"), std::string::npos) << refusal;
        EXPECT_FALSE(line.IsLine());
        ProductionStore& store = line.store();
        StoreStatus appended = store.Append(row);
        auto rows = store.Rows({});
        auto allocated = store.AllocateSerial(series);
        auto next = store.NextSerial(series);
        // The four calls return different result types, so only their texts are gathered; each
        // must equal the text that refusal() gave at the start.
        for (const std::string& text : { appended.text(), rows.text(), allocated.text(), next.text() })
            EXPECT_EQ(text, refusal);
        EXPECT_FALSE(appended.ok() || rows.ok() || allocated.ok() || next.ok());
    }
    ProductionDatabase station(folder.path(), "");
    EXPECT_TRUE(station.refusal().ok());
    // Read before anything is appended: a row found here could only come from the refused Append.
    auto before = station.store().Rows({});
    ASSERT_TRUE(before.ok()) << before.text();
    EXPECT_TRUE(before.value().empty()) << "the refused row was kept in Production.db";
    ASSERT_TRUE(station.store().Append(row).ok());
    auto next = station.store().AllocateSerial(series);
    ASSERT_TRUE(next.ok()) << next.text();
    // 1000 is the start of the series. Had the refused AllocateSerial used up a number in the
    // folder, this call would give 1001.
    EXPECT_EQ(next.value().number, 1000u);
    auto after = station.store().Rows({});
    ASSERT_TRUE(after.ok()) << after.text();
    ASSERT_EQ(after.value().size(), 1u);
    EXPECT_EQ(after.value()[0].id, "r1");
}

} // namespace
} // namespace kvw::production
