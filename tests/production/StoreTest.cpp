#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <set>
#include <thread>

#include "production/LineServer.h"
#include "production/RowFields.h"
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
        .operations = { { "erase", Verdict::Pass }, { "program", Verdict::Pass }, { "verify", Verdict::Cancel } },
        .result = Verdict::Cancel,
        .durationMs = 17345,
        .failureReason = "Verify =>FAIL, Sum: 1a2b H",
        .serial = uint64_t { INT64_MAX } - 1,
        .origin = { "line 3, rev B", std::string(64, 'a'), std::string(64, 'b') } };
}

// The same tests against the station's SQLite file and the line's PostgreSQL server.
class StoreTest : public ::testing::TestWithParam<SqlDialect> {
protected:
    void SetUp() override
    {
        if (GetParam() == SqlDialect::Postgres) {
            auto socket = test::TestPostgresSocket();
            if (!socket)
                GTEST_SKIP() << test::kNoTestPostgres;
            auto database = test::FreshPostgresDatabase(*socket);
            ASSERT_TRUE(database) << "the test server did not answer";
            postgresDatabase_ = test::PostgresConnectionString(*socket, *database);
        }
        connection_ = NewConnection();
        ASSERT_TRUE(connection_);
        store_ = std::make_unique<SqlStore>(*connection_);
        // As the line's administrator would; the station's own file does so itself.
        if (GetParam() == SqlDialect::Postgres) {
            ASSERT_TRUE(store_->Initialize().ok());
        }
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
    SqlConnection& connection() { return *connection_; }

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
    changed.result = Verdict::Pass;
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
    EXPECT_EQ(ids({ .chip = "kv192d1" }), (std::vector<std::string> { "other" })) << "a chip's name in any case";
    EXPECT_EQ(ids({ .chip = "NONE" }), std::vector<std::string> {});
}

// A report reads the record a page at a time, each page after the last row of the one before:
// rows of one millisecond, in the order they came, are neither lost nor read twice at a page's edge.
TEST_P(StoreTest, ReadsEveryRowOnceInPagesOfAnySize)
{
    std::vector<std::string> stored;
    for (int i = 0; i < 7; ++i) {
        std::string time = i < 5 ? "2026-12-20T10:00:00.000Z" : "2026-12-20T10:00:0" + std::to_string(i) + ".000Z";
        stored.push_back("row" + std::to_string(i));
        ASSERT_TRUE(store().Append(FullRow(stored.back(), time, i == 3 ? "KV192D1" : "KV16A08")).ok());
    }
    for (size_t perPage : { 1, 2, 3, 6, 7, 8 }) {
        SCOPED_TRACE(perPage);
        std::vector<std::string> read;
        StoreStatus status = store().EachRow(
            {}, [&](const ProductionRow& row) { read.push_back(row.id); }, perPage);
        ASSERT_TRUE(status.ok()) << status.text();
        EXPECT_EQ(read, stored);
        read.clear();
        status = store().EachRow(
            { .chip = "kv16a08" }, [&](const ProductionRow& row) { read.push_back(row.id); }, perPage);
        ASSERT_TRUE(status.ok()) << status.text();
        EXPECT_EQ(read, (std::vector<std::string> { "row0", "row1", "row2", "row4", "row5", "row6" }));
    }
    auto past = store().Page({ .after = RowPosition { "2026-12-20T10:00:06.000Z", INT64_MAX } }, 10);
    ASSERT_TRUE(past.ok()) << past.text();
    EXPECT_TRUE(past.value().rows.empty());
    EXPECT_EQ(past.value().last, std::nullopt);
}

SerialSeries SeriesAt(std::string place, uint64_t start, uint64_t step = 1, uint64_t last = 0xFFFFFFFF)
{
    return { .name = "KV16A08 " + place, .place = place, .format = "le", .start = start, .step = step, .last = last };
}

TEST_P(StoreTest, HandsOutEachNumberOnceUntilTheStampIsFull)
{
    SerialSeries series = SeriesAt("0x10:1", 3, 3, 9);
    SerialSeries other = SeriesAt("0x20:1", 3, 3, 9);
    auto unused = store().NextSerial(series);
    ASSERT_TRUE(unused.ok()) << unused.text();
    EXPECT_EQ(unused.value(), 3u) << "a series not yet used starts at its start";
    std::vector<uint64_t> numbers;
    std::vector<SeriesMove> moves;
    for (int i = 0; i < 3; ++i) {
        auto allocated = store().AllocateSerial(series);
        ASSERT_TRUE(allocated.ok()) << allocated.text();
        numbers.push_back(allocated.value().number);
        moves.push_back(allocated.value().move);
    }
    EXPECT_EQ(numbers, (std::vector<uint64_t> { 3, 6, 9 }));
    EXPECT_EQ(moves, (std::vector<SeriesMove> { SeriesMove::Created, SeriesMove::Continued, SeriesMove::Continued }))
        << "the start asked lies behind the series once it has begun";
    EXPECT_EQ(store().NextSerial(series).value(), 12u) << "past the stamp: the next allocation fails";
    for (int i = 0; i < 2; ++i) {
        auto used = store().AllocateSerial(series);
        ASSERT_FALSE(used.ok());
        EXPECT_EQ(used.kind(), StoreFailure::UsedUp) << used.text();
        EXPECT_NE(used.text().find("used up"), std::string::npos) << used.text();
    }
    auto first = store().AllocateSerial(other);
    ASSERT_TRUE(first.ok()) << "each address has a series of its own";
    EXPECT_EQ(first.value().number, 3u);
    SerialSeries otherChip = series;
    otherChip.name = "KV192D1 0x10:1";
    auto ofOtherChip = store().AllocateSerial(otherChip);
    ASSERT_TRUE(ofOtherChip.ok()) << "each chip has a series of its own";
    EXPECT_EQ(ofOtherChip.value().number, 3u);
}

TEST_P(StoreTest, ASeriesKeepsTheFormatAndStepOfItsFirstUse)
{
    SerialSeries series = SeriesAt("0x8:4", 1);
    ASSERT_TRUE(store().AllocateSerial(series).ok());
    SerialSeries inBcd = series;
    inBcd.format = "bcd";
    SerialSeries byTwo = series;
    byTwo.step = 2;
    for (const SerialSeries& other : { inBcd, byTwo }) {
        SCOPED_TRACE(other.format + " by " + std::to_string(other.step));
        auto refused = store().AllocateSerial(other);
        ASSERT_FALSE(refused.ok()) << "numbered " << refused.value().number << " in another count";
        EXPECT_EQ(refused.kind(), StoreFailure::Refused);
        EXPECT_NE(refused.text().find("serial series KV16A08 0x8:4 counts in le by 1"), std::string::npos)
            << refused.text();
        auto next = store().NextSerial(other);
        ASSERT_FALSE(next.ok());
        EXPECT_EQ(next.text(), refused.text());
    }
    auto again = store().AllocateSerial(series);
    ASSERT_TRUE(again.ok()) << again.text();
    EXPECT_EQ(again.value().number, 2u) << "a refusal hands out nothing";
}

TEST_P(StoreTest, AStartBehindContinuesAndAStartAheadMovesTheSeriesForward)
{
    struct Case {
        uint64_t start;
        uint64_t number;
        SeriesMove move;
        uint64_t wasNext;
    } cases[] = {
        { 10, 10, SeriesMove::Created, 10 },
        { 10, 11, SeriesMove::Continued, 11 },
        { 12, 12, SeriesMove::Kept, 12 },
        { 100, 100, SeriesMove::MovedForward, 13 },
        { 1, 101, SeriesMove::Continued, 101 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("start " + std::to_string(c.start));
        auto next = store().NextSerial(SeriesAt("0x17F0:4", c.start));
        ASSERT_TRUE(next.ok()) << next.text();
        EXPECT_EQ(next.value(), c.number) << "the panel's next number is the one handed out";
        auto allocated = store().AllocateSerial(SeriesAt("0x17F0:4", c.start));
        ASSERT_TRUE(allocated.ok()) << allocated.text();
        EXPECT_EQ(allocated.value().number, c.number);
        EXPECT_EQ(allocated.value().move, c.move);
        EXPECT_EQ(allocated.value().wasNext, c.wasNext);
    }
}

TEST_P(StoreTest, AStoreOfTheEarlierSchemaOpensAndItsNumbersAreNotHandedOutAgain)
{
    // Counters keyed by the whole setting: two settings at one address counted the same numbers.
    for (const char* sql : {
             "DROP TABLE IF EXISTS serial_counters",
             "DROP TABLE IF EXISTS serial_numbers",
             "DROP TABLE IF EXISTS serial_series",
             "DROP TABLE IF EXISTS store_schema",
             "CREATE TABLE serial_counters (series TEXT PRIMARY KEY, next_number BIGINT NOT NULL)",
             "CREATE TABLE serial_numbers (series TEXT NOT NULL, number BIGINT NOT NULL, PRIMARY KEY (series, number))",
             "INSERT INTO serial_counters VALUES ('0x8:4:le:1:1', 3), ('0x8:4:le:1:2', 5), ('0x80:4:le:1:1', 41)",
             "INSERT INTO serial_numbers VALUES ('0x8:4:le:1:1', 1), ('0x8:4:le:1:1', 2), ('0x8:4:le:1:2', 1), "
             "('0x8:4:le:1:2', 3), ('0x8:2:be:7:1', 7)",
         }) {
        auto done = connection().Query(sql);
        ASSERT_TRUE(done.ok()) << done.text();
    }
    SqlStore upgraded(connection()); // a store of the earlier version, opened afresh
    if (GetParam() == SqlDialect::Postgres) {
        auto refused = upgraded.Append(FullRow("a", "2026-12-20T10:00:00.000Z"));
        ASSERT_FALSE(refused.ok()) << "a station does not change the server's tables";
        EXPECT_EQ(refused.kind(), StoreFailure::Failed);
        EXPECT_NE(refused.text().find("store init"), std::string::npos) << refused.text();
        ASSERT_TRUE(upgraded.Initialize().ok());
        ASSERT_TRUE(upgraded.Initialize().ok()) << "twice is once";
    }
    ASSERT_TRUE(upgraded.Append(FullRow("a", "2026-12-20T10:00:00.000Z")).ok()) << "the record still takes rows";
    auto next = upgraded.NextSerial(SeriesAt("0x8:4", 1));
    ASSERT_TRUE(next.ok()) << next.text();
    EXPECT_EQ(next.value(), 5u);
    auto allocated = upgraded.AllocateSerial(SeriesAt("0x8:4", 1));
    ASSERT_TRUE(allocated.ok()) << allocated.text();
    EXPECT_EQ(allocated.value().number, 5u) << "past every number the counters at 0x8:4 handed out";
    EXPECT_EQ(allocated.value().move, SeriesMove::Created);
    auto elsewhere = upgraded.AllocateSerial(SeriesAt("0x8:2", 1));
    ASSERT_TRUE(elsewhere.ok()) << elsewhere.text();
    EXPECT_EQ(elsewhere.value().number, 8u) << "a number noted without its counter counts too";
    auto fresh = upgraded.AllocateSerial(SeriesAt("0x10:4", 1));
    ASSERT_TRUE(fresh.ok()) << fresh.text();
    EXPECT_EQ(fresh.value().number, 1u) << "another place owes nothing to 0x8 or 0x80";
}

// The record as a program of an earlier version keeps it: without the columns added since, its
// server marked with that version; Write stores a row as that program does.
class EarlierRecord {
public:
    EarlierRecord(
        SqlConnection& connection, SqlDialect dialect, std::function<bool(const RowColumn&)> addedSince, int version)
        : connection_(connection)
        , addedSince_(std::move(addedSince))
    {
        std::string columns
            = dialect == SqlDialect::Sqlite ? "seq INTEGER PRIMARY KEY AUTOINCREMENT" : "seq BIGSERIAL PRIMARY KEY";
        for (const RowColumn& column : RowColumns()) {
            if (addedSince_(column))
                continue;
            columns += std::string(", ") + column.name + " " + column.sqlType;
            names_ += std::string(names_.empty() ? "" : ", ") + column.name;
        }
        std::vector<std::string> statements { "DROP TABLE IF EXISTS production_rows",
            "CREATE TABLE production_rows (" + columns + ")" };
        if (dialect == SqlDialect::Postgres)
            statements.push_back("UPDATE store_schema SET version = " + std::to_string(version));
        for (const std::string& sql : statements) {
            auto done = connection_.Query(sql);
            EXPECT_TRUE(done.ok()) << sql << ": " << done.text();
        }
    }

    void Write(const ProductionRow& row)
    {
        std::vector<SqlValue> all = FieldsOf(row);
        std::vector<SqlValue> fields; // all but the columns added since
        std::string values;
        for (size_t i = 0; i < all.size(); ++i) {
            if (addedSince_(RowColumns()[i]))
                continue;
            fields.push_back(all[i]);
            values += (fields.size() == 1 ? "$" : ", $") + std::to_string(fields.size());
        }
        auto done = connection_.Query("INSERT INTO production_rows (" + names_ + ") VALUES (" + values + ")", fields);
        EXPECT_TRUE(done.ok()) << done.text();
    }

private:
    SqlConnection& connection_;
    std::function<bool(const RowColumn&)> addedSince_;
    std::string names_;
};

// A line's server gets the new columns from store init; a station's own file gets them when it
// opens.
void Upgrade(SqlStore& store, SqlDialect dialect)
{
    if (dialect != SqlDialect::Postgres)
        return;
    auto refused = store.Append(FullRow("c", "2026-12-20T10:00:01.000Z"));
    ASSERT_FALSE(refused.ok()) << "a station does not change the server's tables";
    EXPECT_NE(refused.text().find("store init"), std::string::npos) << refused.text();
    ASSERT_TRUE(store.Initialize().ok());
}

// The rows of a version that knew no cancel: 1 and 0 in passed, read as PASS and FAIL.
TEST_P(StoreTest, RowsOfTheEarlierVersionKeepTheirResultAndNewOnesTellACancel)
{
    EarlierRecord earlier(
        connection(), GetParam(), [](const RowColumn& column) { return column.inEarlierRows != nullptr; }, 2);
    // As a program of the earlier version writes a row, which knows no result.
    auto writeEarlier = [&](const std::string& id) {
        ProductionRow row = FullRow(id, "2026-12-20T10:00:00.000Z");
        row.result = id.starts_with("passed") ? Verdict::Pass : Verdict::Fail;
        earlier.Write(row);
    };
    writeEarlier("passed");
    writeEarlier("failed");
    SqlStore upgraded(connection());
    Upgrade(upgraded, GetParam());
    ASSERT_TRUE(upgraded.Append(FullRow("cancelled", "2026-12-20T10:00:01.000Z")).ok());
    writeEarlier("passed later"); // by an earlier program that still writes to the upgraded table
    auto rows = upgraded.Rows({});
    ASSERT_TRUE(rows.ok()) << rows.text();
    std::vector<Verdict> results;
    for (const ProductionRow& row : rows.value())
        results.push_back(row.result);
    EXPECT_EQ(results, (std::vector<Verdict> { Verdict::Pass, Verdict::Fail, Verdict::Pass, Verdict::Cancel }));
    auto passed = connection().Query("SELECT passed FROM production_rows WHERE id = 'cancelled'");
    ASSERT_TRUE(passed.ok()) << passed.text();
    EXPECT_EQ(passed.value().at(0).at(0), "0") << "a reader that knows no cancel sees no pass";
}

// The record as this version before the jobs keeps it: its rows, and those an earlier program
// still writes, name no job; the new ones name theirs and are found by it.
TEST_P(StoreTest, RowsOfTheVersionBeforeJobsNameNoneAndNewOnesTheirJobAndHashes)
{
    static const std::set<std::string> kJobColumns { "job", "job_sha256", "image_sha256" };
    EarlierRecord earlier(
        connection(), GetParam(), [](const RowColumn& column) { return kJobColumns.contains(column.name); }, 3);
    ProductionRow old = FullRow("old", "2026-12-19T10:00:00.000Z");
    earlier.Write(old);
    SqlStore upgraded(connection());
    Upgrade(upgraded, GetParam());
    ProductionRow fresh = FullRow("new", "2026-12-20T10:00:00.000Z");
    ASSERT_TRUE(upgraded.Append(fresh).ok());
    ProductionRow later = FullRow("later", "2026-12-21T10:00:00.000Z");
    earlier.Write(later);
    auto rows = upgraded.Rows({});
    ASSERT_TRUE(rows.ok()) << rows.text();
    old.origin = {};
    later.origin = {};
    EXPECT_EQ(rows.value(), (std::vector<ProductionRow> { old, fresh, later }));
    auto ofJob = upgraded.Rows({ .job = fresh.origin.job });
    ASSERT_TRUE(ofJob.ok()) << ofJob.text();
    EXPECT_EQ(ofJob.value(), std::vector<ProductionRow> { fresh });
}

TEST_P(StoreTest, ConnectionsAtOnceNeverShareANumber)
{
    constexpr int kWriters = 4;
    constexpr int kEach = 25;
    SerialSeries series = SeriesAt("0x0:4", 1000);
    std::vector<std::vector<uint64_t>> numbers(kWriters);
    std::vector<int> created(kWriters);
    std::vector<std::string> errors(kWriters);
    {
        std::vector<std::jthread> writers;
        for (int w = 0; w < kWriters; ++w) {
            writers.emplace_back([&, w] {
                auto connection = NewConnection();
                SqlStore store(*connection);
                for (int i = 0; i < kEach; ++i) {
                    auto allocated = store.AllocateSerial(series);
                    if (!allocated.ok()) {
                        errors[w] = allocated.text();
                        return;
                    }
                    numbers[w].push_back(allocated.value().number);
                    created[w] += allocated.value().move == SeriesMove::Created;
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
    EXPECT_EQ(std::accumulate(created.begin(), created.end(), 0), 1) << "the series is created once";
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
