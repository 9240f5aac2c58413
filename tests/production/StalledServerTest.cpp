// A line's server that lets a station log in and then stops answering: every wait for it has its
// bound, a stop ends one at once, and the Writers that need no answer go on.

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "cli/CliCommand.h"
#include "cli/Commands.h"
#include "production/LineStore.h"
#include "production/PostgresConnection.h"
#include "production/SqlStore.h"
#include "production/SqliteConnection.h"
#include "tests/cli/CliRunFixture.h"
#include "tests/production/StallingRelay.h"
#include "tests/production/TestPostgres.h"
#include "tests/support/ChildProcess.h"

namespace kvw::production {
namespace {

using namespace std::chrono_literals;

const SerialSeries kSeries { .name = "KV16A08 0x0:4", .place = "0x0:4", .format = "le", .start = 1, .last = 9999 };

ProductionRow RowNamed(const std::string& id)
{
    return {
        .id = id, .timeUtc = "2026-12-20T10:00:00.000Z", .station = "line-2", .chip = "KV16A08", .kind = "operation"
    };
}

class StalledServerTest : public test::CliRunFixture {
protected:
    void SetUp() override
    {
        auto socket = test::TestPostgresSocket();
        if (!socket)
            GTEST_SKIP() << test::kNoTestPostgres;
        auto database = test::FreshLineDatabase(*socket);
        ASSERT_TRUE(database) << "the test server did not answer";
        relay = std::make_unique<test::StallingRelay>(test::PostgresSocketFile(*socket));
        server = relay->ConnectionString(*database);
        CliRunFixture::SetUp();
    }

    std::unique_ptr<test::StallingRelay> relay;
    std::string server;
};

TEST_F(StalledServerTest, ANumberIsRefusedAtTheBoundWhileRowsStayOnTheStation)
{
    PostgresConnection connection(server, { .connect = 2s, .statement = 2s });
    SqlStore line(connection);
    SqliteConnection local(folder.File("Production.db"));
    Outbox outbox(local);
    {
        LineStore store(line, connection, outbox, 800ms);
        auto first = store.AllocateSerial(kSeries);
        ASSERT_TRUE(first.ok()) << first.text();
        EXPECT_EQ(first.value().number, 1u);

        relay->Stall();
        EXPECT_TRUE(store.Append(RowNamed("kept")).ok()) << "the station keeps it";
        auto stalled = store.AllocateSerial(kSeries);
        ASSERT_FALSE(stalled.ok());
        EXPECT_EQ(stalled.text(), "no answer from the production server within 0.8 s");
        auto after = store.NextSerial(kSeries);
        ASSERT_FALSE(after.ok()) << "the next call meets the same silence";
    }
    auto waiting = outbox.Waiting();
    ASSERT_TRUE(waiting.ok()) << waiting.text();
    ASSERT_EQ(waiting.value().size(), 1u);
    EXPECT_EQ(waiting.value()[0].id, "kept");
}

TEST_F(StalledServerTest, AStopFromAnotherThreadEndsTheWaitAndTheCallUnderWay)
{
    PostgresConnection connection(server); // the bounds of a station: 5 s, 10 s
    SqlStore line(connection);
    SqliteConnection local(folder.File("Production.db"));
    Outbox outbox(local);
    LineStore store(line, connection, outbox, 60s);
    ASSERT_TRUE(store.NextSerial(kSeries).ok());
    relay->Stall();
    // A Writer's stop releases the waits, the sender goes on; the station's stop ends the call too.
    for (auto stop : { &LineStore::ReleaseWaiting, &LineStore::Interrupt }) {
        StoreResult<SerialAllocation> number
            = StoreResult<SerialAllocation>::Failure(StoreFailure::Failed, "not asked");
        std::atomic<bool> answered = false;
        std::thread writer([&] {
            number = store.AllocateSerial(kSeries);
            answered = true;
        });
        while (!answered) // a stop before the writer waits reaches nobody
            (store.*stop)();
        writer.join();
        ASSERT_FALSE(number.ok());
        EXPECT_EQ(number.text(), "production server: stopped");
    }
    EXPECT_FALSE(store.AllocateSerial(kSeries).ok()) << "nothing follows the station's stop";
}

// Four Writers, each to stamp a number the server never gives: every chip is refused at the
// bound with its reason, and the run ends by itself.
TEST_F(StalledServerTest, AGangEndsEveryChipWithinTheBoundAndEndsByItself)
{
    std::vector<std::unique_ptr<sim::WriterSim>> others;
    for (int port = 2; port <= 4; ++port) {
        others.push_back(
            std::make_unique<sim::WriterSim>(sim::SimConfig { .programFolder = folder.path(), .chipName = "KV16A08" }));
        ASSERT_TRUE(others.back()->Start());
        ASSERT_TRUE(others.back()->LinkAs(folder.File("ports/COM" + std::to_string(port))));
    }
    folder.Write("image.bin", std::string(16 * 1024, '\x11'));
    relay->Stall();
    test::CliRunResult run = RunCommand(cli::RunHeadless,
        { "--chip", "KV16A08", "--open", folder.File("image.bin"), "--port", "1-4", "--store", server, "--serial",
            "0x8:4:le:1", "erase", "program" });
    EXPECT_EQ(run.status, cli::kExitFailed) << run.err;
    // The station's wait for an answer and the connection's own for its statement are both 10 s:
    // on a busy machine either may end first, each naming the bound.
    for (const std::string port : { "COM1", "COM2", "COM3", "COM4" }) {
        const std::string refused = port + ": program refused: no serial number could be had: ";
        EXPECT_TRUE(Contains(run.err, refused + "no answer from the production server within 10 s")
            || Contains(run.err, refused + "production server: no answer within 10 s"))
            << run.err;
    }
    EXPECT_TRUE(Contains(run.out, "4 of 4 Writers did not pass")) << run.out;
    SqliteConnection station(folder.File("Production.db"));
    auto waiting = station.Query("SELECT port FROM outbox_rows ORDER BY port");
    ASSERT_TRUE(waiting.ok()) << waiting.text();
    EXPECT_EQ(waiting.value(), (SqlTable { { "COM1" }, { "COM2" }, { "COM3" }, { "COM4" } }))
        << "every erase waits on the station for the server";
}

TEST_F(StalledServerTest, CtrlCDuringTheWaitEndsTheProgramAtOnce)
{
    sim.reset(); // the program's own Writer, in a process of its own
    folder.Write("image.bin", std::string(16 * 1024, '\x11'));
    test::ChildProcess writer({ test::BinFile("writer-sim"), "--folder", folder.path(), "--chip", "KV16A08", "--link",
        folder.File("ports/COM1") });
    ASSERT_FALSE(writer.ReadLine().empty()) << "writer-sim did not start";
    relay->Stall();
    test::ChildProcess cli(
        { test::BinFile("kvw7310-cli"), "--folder", folder.path(), "--port", "1", "--chip", "KV16A08", "--open",
            folder.File("image.bin"), "--store", server, "--serial", "0x8:4:le:1", "erase", "program" });
    ASSERT_EQ(cli.ReadLine(), "ERASE...");
    ASSERT_EQ(cli.ReadLine(), "Chip Erase =>PASS"); // the program's number is asked for next
    auto interrupted = std::chrono::steady_clock::now();
    int status = cli.Finish(SIGINT);
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted, 2s);
    EXPECT_EQ(status, cli::kExitInterrupted);
}

} // namespace
} // namespace kvw::production
