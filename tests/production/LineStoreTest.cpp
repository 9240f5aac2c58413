/*
 * Tests how production rows and serial numbers pass between a station and a shared PostgreSQL
 * server. Rows are kept in a local SQLite outbox and sent on when the server can be reached, while
 * serial numbers come from the server alone. The fixture takes the server away by removing a
 * socket link and reads what arrived over a second, direct connection. The LineServerTest cases
 * look instead at the role's grants, the schema's version and the error texts. Tests that need a
 * server are skipped when there is none.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <thread>

#include "production/LineServer.h"
#include "production/LineStore.h"
#include "production/PostgresConnection.h"
#include "production/ProductionDatabase.h"
#include "production/SqlStore.h"
#include "production/SqliteConnection.h"
#include "tests/production/TestPostgres.h"
#include "tests/support/TempFolder.h"

namespace kvw::production {
namespace {

// The series starts at 1, so the first number taken from a fresh database must be 1.
const SerialSeries kSeries { .name = "KV16A08 0x0:4", .place = "0x0:4", .format = "le", .start = 1, .last = 99 };

// The id alone tells rows apart: a row sent again under the same id is accepted but not stored a
// second time.
ProductionRow RowNamed(const std::string& id, const std::string& time)
{
    return {
        .id = id, .timeUtc = time, .station = "line-2", .chip = "KV16A08", .kind = "operation", .result = Verdict::Pass
    };
}

// A station of a line whose server is reached through a link to the test server's socket, so
// that removing the link takes the server away from this station alone.
class LineStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto socket = test::TestPostgresSocket();
        if (!socket)
            GTEST_SKIP() << test::kNoTestPostgres;
        auto database = test::FreshLineDatabase(*socket);
        ASSERT_TRUE(database) << "the test server did not answer";
        serverSocket_ = test::PostgresSocketFile(*socket);
        std::filesystem::create_directory(folder.File("relay"));
        // Needs serverSocket_ and the relay folder, both made just above. A test thus starts with
        // the server within reach.
        ServerBack();
        lineConnection = test::PostgresConnectionString(folder.File("relay"), *database);
        // Goes to the server's own socket, so the rows there can be read whether or not the
        // station's link is in place.
        direct_ = std::make_unique<PostgresConnection>(test::PostgresConnectionString(*socket, *database));
        server_ = std::make_unique<SqlStore>(*direct_);
    }

    // Only the link goes, so a new connection through the relay folder finds no socket while the
    // server and direct_ carry on.
    void ServerAway() { std::filesystem::remove(test::PostgresSocketFile(folder.File("relay"))); }
    // create_symlink throws if the link is still there, so after SetUp a call must follow a
    // ServerAway.
    void ServerBack()
    {
        std::filesystem::create_symlink(serverSocket_, test::PostgresSocketFile(folder.File("relay")));
    }

    std::vector<std::string> IdsOnTheServer()
    {
        std::vector<std::string> ids;
        auto rows = server_->Rows({});
        EXPECT_TRUE(rows.ok()) << rows.text();
        for (const ProductionRow& row : rows.value())
            ids.push_back(row.id);
        return ids;
    }

    // Rows "row-0", "row-1" ... in the outbox, in that order, in one transaction.
    static void KeepRows(SqliteConnection& local, Outbox& outbox, int count)
    {
        // Without the surrounding transaction SQLite would commit each row by itself, which is
        // slow for the 20000 rows one test keeps.
        ASSERT_TRUE(local.Query("BEGIN").ok());
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(outbox.Keep(RowNamed("row-" + std::to_string(i), "2026-12-20T10:00:00.000Z")).ok());
        ASSERT_TRUE(local.Query("COMMIT").ok());
    }

    test::TempFolder folder;
    std::string lineConnection;

private:
    std::string serverSocket_;
    // Declared before server_, which is built on it, so that the store is destroyed before its
    // connection.
    std::unique_ptr<PostgresConnection> direct_;
    std::unique_ptr<SqlStore> server_;
};

TEST_F(LineStoreTest, RowsWaitWhileTheServerIsAwayAndGoExactlyOnceWhenItIsBack)
{
    ServerAway();
    {
        // The inner scope ends this station, so rows a and b can reach the next one only through
        // the folder's local file.
        ProductionDatabase station(folder.path(), lineConnection);
        EXPECT_TRUE(station.store().Append(RowNamed("a", "2026-12-20T10:00:00.000Z")).ok()) << "kept locally";
        EXPECT_TRUE(station.store().Append(RowNamed("b", "2026-12-20T10:00:01.000Z")).ok());
        // A row can wait but a number cannot: only the server's counter knows which numbers have
        // been taken, so the request fails instead of being answered locally.
        auto number = station.store().AllocateSerial(kSeries);
        ASSERT_FALSE(number.ok()) << "no number without the server";
        EXPECT_EQ(number.kind(), StoreFailure::Unreachable) << number.text();
        EXPECT_NE(number.text().find("cannot reach the production server"), std::string::npos) << number.text();
        EXPECT_FALSE(station.SendWaiting());
    }
    ServerBack();
    {
        // The next start sends what the last one kept.
        ProductionDatabase station(folder.path(), lineConnection);
        EXPECT_TRUE(station.SendWaiting());
        EXPECT_EQ(IdsOnTheServer(), (std::vector<std::string> { "a", "b" }));

        ServerAway();
        EXPECT_TRUE(station.store().Append(RowNamed("c", "2026-12-20T10:00:02.000Z")).ok());
        ServerBack();
        // The next operation sends it.
        EXPECT_TRUE(station.store().Append(RowNamed("d", "2026-12-20T10:00:03.000Z")).ok());
        // The request refused earlier used up nothing, so the first number granted is the series'
        // start.
        auto number = station.store().AllocateSerial(kSeries);
        ASSERT_TRUE(number.ok()) << number.text();
        EXPECT_EQ(number.value().number, 1u);
    }
    // Read once the station has been destroyed. Row c, kept while the link was gone, still stands
    // before d.
    EXPECT_EQ(IdsOnTheServer(), (std::vector<std::string> { "a", "b", "c", "d" }));
}

// What the README grants a station's role on the line's server, numbers last.
constexpr const char* kStationGrants[] = {
    "GRANT SELECT, INSERT ON production_rows TO ",
    "GRANT SELECT ON serial_series, serial_numbers, serial_counters, store_schema TO ",
    "GRANT USAGE ON SEQUENCE production_rows_seq_seq TO ",
};
// Kept apart from the other grants so that the test can first see a station without it refused a
// number.
constexpr const char* kNumbersGrant
    = "GRANT EXECUTE ON FUNCTION kvw_next_serial(TEXT, TEXT, TEXT, BIGINT, BIGINT, BIGINT) TO ";

TEST(LineServerTest, AStationNeedsNoMoreThanItsGrantsAndRunsNoDdl)
{
    auto socket = test::TestPostgresSocket();
    if (!socket)
        GTEST_SKIP() << test::kNoTestPostgres;
    // This database has no tables yet, unlike those from FreshLineDatabase, so the test can watch
    // the set-up itself.
    auto database = test::FreshPostgresDatabase(*socket);
    ASSERT_TRUE(database);
    // Roles belong to the whole PostgreSQL server, not to one database, so the role takes its name
    // from the database's, less the first four characters, and is dropped at the end.
    const std::string role = "station_" + database->substr(4);
    PostgresConnection admin(test::PostgresConnectionString(*socket, *database));
    PostgresConnection stationConnection("postgresql://" + role + "@/" + *database + "?host=" + *socket);
    SqlStore station(stationConnection);
    ASSERT_TRUE(admin.Query("CREATE ROLE " + role + " LOGIN").ok());

    auto unset = station.Append(RowNamed("a", "2026-12-20T10:00:00.000Z"));
    ASSERT_FALSE(unset.ok());
    // A schema that is missing counts as Failed, not Unreachable: the server did answer, and
    // trying again would not help.
    EXPECT_EQ(unset.kind(), StoreFailure::Failed);
    EXPECT_NE(unset.text().find("holds no production record yet: its administrator sets it up with kvw7310-cli "
                                "store init"),
        std::string::npos)
        << unset.text();

    SqlStore administrator(admin);
    ASSERT_TRUE(administrator.Initialize().ok());
    for (const char* grant : kStationGrants)
        ASSERT_TRUE(admin.Query(grant + role).ok()) << grant;
    // A new store over the same connection, since the first one met the database before it was set
    // up.
    SqlStore later(stationConnection);
    EXPECT_TRUE(later.Ready().ok());
    auto ungranted = later.AllocateSerial(kSeries);
    ASSERT_FALSE(ungranted.ok()) << "only a role granted the function takes numbers";
    EXPECT_NE(ungranted.text().find("permission denied for function kvw_next_serial"), std::string::npos)
        << ungranted.text();
    ASSERT_TRUE(admin.Query(kNumbersGrant + role).ok());
    auto appended = later.Append(RowNamed("a", "2026-12-20T10:00:00.000Z"));
    EXPECT_TRUE(appended.ok()) << appended.text();
    EXPECT_TRUE(later.Append(RowNamed("a", "2026-12-20T10:00:00.000Z")).ok()) << "a row sent twice";
    auto rows = later.Rows({});
    ASSERT_TRUE(rows.ok()) << rows.text();
    EXPECT_EQ(rows.value().size(), 1u);
    for (uint64_t expected : { 1u, 2u }) {
        auto number = later.AllocateSerial(kSeries);
        ASSERT_TRUE(number.ok()) << number.text();
        EXPECT_EQ(number.value().number, expected);
    }
    // NextSerial tells the coming number without taking it. After 1 and 2 it says 3, and must say
    // so again once the statements below have been refused.
    EXPECT_EQ(later.NextSerial(kSeries).value(), 3u);
    // These go straight to the connection, past SqlStore, so it is the server's grants that must
    // refuse them and not a check in the store.
    for (const char* beyond : { "CREATE TABLE intruder (a INTEGER)", "DELETE FROM serial_numbers",
             "UPDATE production_rows SET passed = 1", "DROP TABLE serial_series",
             "UPDATE serial_series SET next_number = 1", "INSERT INTO serial_numbers VALUES ('KV16A08 0x0:4', 9)",
             "DROP FUNCTION kvw_next_serial(TEXT, TEXT, TEXT, BIGINT, BIGINT, BIGINT)" })
        EXPECT_FALSE(stationConnection.Query(beyond).ok()) << beyond;
    EXPECT_EQ(later.NextSerial(kSeries).value(), 3u) << "the counter stands where the numbers left it";
    (void)admin.Query("DROP OWNED BY " + role);
    (void)admin.Query("DROP ROLE " + role);
}

TEST(LineServerTest, AServerSetUpBeforeTheNumbersFunctionIsRefusedUntilStoreInitUpgradesIt)
{
    auto socket = test::TestPostgresSocket();
    if (!socket)
        GTEST_SKIP() << test::kNoTestPostgres;
    auto database = test::FreshLineDatabase(*socket);
    ASSERT_TRUE(database);
    PostgresConnection connection(test::PostgresConnectionString(*socket, *database));
    // Dropping the function and writing version 2 makes a freshly set up database look like the
    // earlier one.
    for (const char* earlier : { "DROP FUNCTION kvw_next_serial(TEXT, TEXT, TEXT, BIGINT, BIGINT, BIGINT)",
             "UPDATE store_schema SET version = 2" })
        ASSERT_TRUE(connection.Query(earlier).ok()) << earlier;
    SqlStore station(connection);
    auto refused = station.AllocateSerial(kSeries);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(
        refused.text().find("of an earlier version (2): its administrator sets it up with kvw7310-cli store init"),
        std::string::npos)
        << refused.text();
    // Initialize also works on a database that holds a schema already: here it brings back the
    // function and the version, and a new store then gets a number.
    ASSERT_TRUE(SqlStore(connection).Initialize().ok());
    SqlStore upgraded(connection);
    auto number = upgraded.AllocateSerial(kSeries);
    ASSERT_TRUE(number.ok()) << number.text();
    EXPECT_EQ(number.value().number, 1u);
}

TEST(LineServerTest, ThePasswordOfAMalformedAddressIsNotRepeated)
{
    const std::string malformed = "postgresql://kvw:s3cret@[db/production";
    // The bracket in the address is never closed, so libpq rejects the text before it tries to
    // connect, and this test needs no server.
    PostgresConnection raw(malformed);
    auto told = raw.Query("SELECT 1");
    ASSERT_FALSE(told.ok());
    // Proves that the raw error does contain the password. Without this, the check on the hidden
    // text could pass merely because there was nothing to hide.
    ASSERT_NE(told.text().find("s3cret"), std::string::npos) << "the library repeats the address: " << told.text();

    auto server = ConnectLineServer(malformed);
    // Making the connection object succeeds even for this address; the fault shows at the first
    // query.
    ASSERT_TRUE(server.ok());
    auto hidden = server.value()->Query("SELECT 1");
    ASSERT_FALSE(hidden.ok());
    EXPECT_EQ(hidden.text().find("s3cret"), std::string::npos) << hidden.text();
    EXPECT_NE(hidden.text().find("postgresql://kvw:***@[db/production"), std::string::npos) << hidden.text();
}

TEST_F(LineStoreTest, ALongOutboxGoesInBatchesAndARowTheServerHasAlreadyIsNotStoredTwice)
{
    // More rows than one batch; a crash between the server's commit and the outbox's delete left
    // one of them in both.
    constexpr int kRows = 600;
    const std::string twice = "row-300";
    SqliteConnection local(folder.File(kLocalDatabaseName));
    Outbox outbox(local);
    KeepRows(local, outbox, kRows);
    // The server lists rows in the order it took them: row-300 was there first, then come row-0 to
    // row-299 and row-301 to row-599.
    std::vector<std::string> expected { twice };
    for (int i = 0; i < kRows; ++i)
        if (std::string id = "row-" + std::to_string(i); id != twice)
            expected.push_back(id);
    PostgresConnection connection(lineConnection);
    SqlStore server(connection);
    ASSERT_TRUE(server.Append(RowNamed(twice, "2026-12-20T10:00:00.000Z")).ok());

    LineStore line(server, connection, outbox);
    EXPECT_TRUE(line.SendWaiting().ok());
    EXPECT_EQ(IdsOnTheServer(), expected) << "each row once, in the order kept";
    // The row the server had already must leave the outbox too, or it would be sent again on every
    // later try.
    auto waiting = outbox.Count();
    ASSERT_TRUE(waiting.ok());
    EXPECT_EQ(waiting.value(), 0u);
}

TEST_F(LineStoreTest, ANumberAskedWhileALongOutboxIsSentWaitsForABatchNotForTheWholeOutbox)
{
    SqliteConnection local(folder.File(kLocalDatabaseName));
    Outbox outbox(local);
    constexpr int kKept = 20000; // a second or more of sending
    KeepRows(local, outbox, kKept);
    PostgresConnection connection(lineConnection);
    SqlStore server(connection);
    LineStore line(server, connection, outbox, std::chrono::seconds(60));
    line.SendWaitingSoon();
    // Asked once the sending is under way, the number goes after the batch being sent.
    auto underWay = [&] {
        // Fewer than 20000 waiting means that some rows have gone. A count that fails also ends
        // the loop, so a fault cannot keep the test spinning.
        auto count = line.WaitingCount();
        return !count.ok() || count.value() < uint64_t { kKept };
    };
    while (!underWay())
        std::this_thread::yield();
    auto number = line.AllocateSerial(kSeries);
    ASSERT_TRUE(number.ok()) << number.text();
    auto waiting = line.WaitingCount();
    ASSERT_TRUE(waiting.ok()) << waiting.text();
    EXPECT_GT(waiting.value(), 0u) << "the number came only once the whole outbox had gone";
}

} // namespace
} // namespace kvw::production
