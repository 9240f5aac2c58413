#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <thread>

#include "production/LineServer.h"
#include "production/SqlStore.h"
#include "production/SqliteConnection.h"
#include "tests/production/TestPostgres.h"
#include "tests/support/TempFolder.h"

namespace kvw::production {
namespace {

ProductionRow FullRow(std::string id, std::string time, std::string chip = "KV16A08")
{
    return { .id = std::move(id),
        .timeUtc = std::move(time),
        .station = "station-1",
        .port = "COM3",
        .firmwareVersion = "KVW7310  Firmware Version : 3.7",
        .chip = std::move(chip),
        .fileName = "demo, \"v2\".hex",
        .fileSize = 0x14,
        .checksum = 0xFFFFFFFF,
        .configValue = 8,
        .kind = "auto",
        .operations = { { "erase", true }, { "program", true }, { "verify", false } },
        .passed = false,
        .durationMs = 17345,
        .failureReason = "Verify =>FAIL, Sum: 1a2b H",
        .serial = uint64_t { INT64_MAX } - 1 };
}

// The same tests against the station's SQLite file and the line's PostgreSQL server.
class StoreTest : public ::testing::TestWithParam<SqlDialect> {
protected:
    void SetUp() override
    {
        if (GetParam() == SqlDialect::Postgres) {
            auto socket = test::TestPostgresSocket();
            if (!socket)
                GTEST_SKIP() << "no PostgreSQL server for tests (KVW_TEST_PG_SOCKET); scripts/test.sh starts one";
            auto database = test::FreshPostgresDatabase(*socket);
            ASSERT_TRUE(database) << "the test server did not answer";
            postgresDatabase_ = test::PostgresConnectionString(*socket, *database);
        }
        connection_ = NewConnection();
        ASSERT_TRUE(connection_);
        store_ = std::make_unique<SqlStore>(*connection_);
    }

    std::unique_ptr<SqlConnection> NewConnection() const
    {
        if (GetParam() == SqlDialect::Postgres) {
            auto server = ConnectLineServer(postgresDatabase_);
            EXPECT_TRUE(server.ok()) << server.text();
            return server.ok() ? std::move(server.value()) : nullptr;
        }
        return std::make_unique<SqliteConnection>(folder_.File("Production.db"));
    }

    SqlStore& store() { return *store_; }

private:
    test::TempFolder folder_;
    std::string postgresDatabase_;
    std::unique_ptr<SqlConnection> connection_;
    std::unique_ptr<SqlStore> store_;
};

TEST_P(StoreTest, KeepsEveryFieldAndEachIdOnce)
{
    ProductionRow row = FullRow("a", "2026-12-20T10:00:00.000Z");
    ASSERT_TRUE(store().Append(row).ok());
    ASSERT_TRUE(store().Append(row).ok()) << "sending a row again is no error";
    ProductionRow changed = row;
    changed.passed = true;
    ASSERT_TRUE(store().Append(changed).ok());
    ProductionRow noSerial = FullRow("b", "2026-12-20T10:00:01.000Z");
    noSerial.serial.reset();
    ASSERT_TRUE(store().Append(noSerial).ok());

    auto rows = store().Rows({});
    ASSERT_TRUE(rows.ok()) << rows.text();
    ASSERT_EQ(rows.value().size(), 2u);
    EXPECT_EQ(rows.value()[0], row) << "the first copy of an id stays";
    EXPECT_EQ(rows.value()[1], noSerial);
}

TEST_P(StoreTest, FiltersAndOrdersOldestFirst)
{
    for (const ProductionRow& row :
        { FullRow("late", "2026-12-21T08:00:00.000Z"), FullRow("early", "2026-12-19T23:59:59.999Z"),
            FullRow("other", "2026-12-20T12:00:00.000Z", "KV192D1"), FullRow("middle", "2026-12-20T00:00:00.000Z") })
        ASSERT_TRUE(store().Append(row).ok());
    auto ids = [&](const RowFilter& filter) {
        std::vector<std::string> found;
        auto rows = store().Rows(filter);
        EXPECT_TRUE(rows.ok()) << rows.text();
        for (const ProductionRow& row : rows.value())
            found.push_back(row.id);
        return found;
    };
    EXPECT_EQ(ids({}), (std::vector<std::string> { "early", "middle", "other", "late" }));
    EXPECT_EQ(ids({ .since = "2026-12-20" }), (std::vector<std::string> { "middle", "other", "late" }));
    EXPECT_EQ(ids({ .since = "2026-12-20", .chip = "KV16A08" }), (std::vector<std::string> { "middle", "late" }));
    EXPECT_EQ(ids({ .chip = "NONE" }), std::vector<std::string> {});
}

TEST_P(StoreTest, HandsOutEachNumberOnceUntilTheStampIsFull)
{
    SerialSeries series { .name = "0x10:1:dec:3:3", .start = 3, .step = 3, .last = 9 };
    SerialSeries other { .name = "0x20:1:dec:3:3", .start = 3, .step = 3, .last = 9 };
    auto unused = store().NextSerial(series);
    ASSERT_TRUE(unused.ok()) << unused.text();
    EXPECT_EQ(unused.value(), 3u) << "a series not yet used starts at its start";
    std::vector<uint64_t> numbers;
    for (int i = 0; i < 3; ++i) {
        auto number = store().AllocateSerial(series);
        ASSERT_TRUE(number.ok()) << number.text();
        numbers.push_back(number.value());
    }
    EXPECT_EQ(numbers, (std::vector<uint64_t> { 3, 6, 9 }));
    EXPECT_EQ(store().NextSerial(series).value(), 12u) << "past the stamp: the next allocation fails";
    for (int i = 0; i < 2; ++i) {
        auto used = store().AllocateSerial(series);
        ASSERT_FALSE(used.ok());
        EXPECT_EQ(used.kind(), StoreFailure::UsedUp) << used.text();
        EXPECT_NE(used.text().find("used up"), std::string::npos) << used.text();
    }
    auto first = store().AllocateSerial(other);
    ASSERT_TRUE(first.ok()) << "each setting has a counter of its own";
    EXPECT_EQ(first.value(), 3u);
}

TEST_P(StoreTest, ConnectionsAtOnceNeverShareANumber)
{
    constexpr int kWriters = 4;
    constexpr int kEach = 25;
    SerialSeries series { .name = "0x0:4:le:1000:1", .start = 1000, .step = 1, .last = 0xFFFFFFFF };
    std::vector<std::vector<uint64_t>> numbers(kWriters);
    std::vector<std::string> errors(kWriters);
    {
        std::vector<std::jthread> writers;
        for (int w = 0; w < kWriters; ++w) {
            writers.emplace_back([&, w] {
                auto connection = NewConnection();
                SqlStore store(*connection);
                for (int i = 0; i < kEach; ++i) {
                    auto number = store.AllocateSerial(series);
                    if (!number.ok()) {
                        errors[w] = number.text();
                        return;
                    }
                    numbers[w].push_back(number.value());
                }
            });
        }
    }
    std::set<uint64_t> all;
    for (int w = 0; w < kWriters; ++w) {
        EXPECT_EQ(errors[w], "");
        all.insert(numbers[w].begin(), numbers[w].end());
    }
    ASSERT_EQ(all.size(), size_t { kWriters * kEach }) << "no number twice";
    EXPECT_EQ(*all.begin(), 1000u);
    EXPECT_EQ(*all.rbegin(), 1000u + kWriters * kEach - 1) << "no gaps";
}

// A station file that is no database says so by its kind, on every call.
TEST(SqliteStoreTest, AFileThatIsNoDatabaseFailsAsCorrupt)
{
    test::TempFolder folder;
    folder.Write("Production.db", std::string(4096, 'x'));
    SqliteConnection connection(folder.File("Production.db"));
    SqlStore store(connection);
    StoreStatus appended = store.Append(FullRow("a", "2026-12-20T10:00:00.000Z"));
    auto rows = store.Rows({});
    for (StoreFailure kind : { appended.kind(), rows.kind() })
        EXPECT_EQ(kind, StoreFailure::Corrupt) << appended.text();
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values(SqlDialect::Sqlite, SqlDialect::Postgres),
    [](const auto& param) { return param.param == SqlDialect::Sqlite ? "Sqlite" : "Postgres"; });

} // namespace
} // namespace kvw::production
