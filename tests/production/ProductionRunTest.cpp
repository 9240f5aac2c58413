/*
 * Runs the command-line program against a simulated Writer and a SQLite record in a temporary
 * folder, and compares exit status, messages, chip memory and stored rows. Run supplies the same
 * port, chip and 32-byte image and adds the test's own options and commands. Runs within one test
 * share the folder and the simulator, so numbers, rows and chip contents carry over from one to
 * the next. Where a command must be refused, the simulator's last exchange shows that nothing was
 * sent. The report and store commands go through RunCommand without the chip options.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliCommand.h"
#include "cli/Commands.h"
#include "link/WriterCodes.h"
#include "production/RowFields.h"
#include "production/SqlStore.h"
#include "production/SqliteConnection.h"
#include "tests/cli/CliRunFixture.h"
#include "tests/production/TestPostgres.h"

namespace kvw {
namespace {

using production::ProductionRow;
using Bytes = std::vector<uint8_t>;

// A variable of the environment set for a while, as it was afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value)
        : name_(name)
    {
        // Copied into a string because the pointer from getenv may no longer be valid once setenv
        // changes the variable.
        if (const char* old = std::getenv(name))
            old_ = old;
        ::setenv(name, value, 1);
    }
    // An old_ without a value means the variable was not set before, so it is removed again rather
    // than left behind empty.
    ~ScopedEnvironment()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // A copy would restore the variable a second time, perhaps over a value set in between.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object. The tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// kvw7310-cli against the simulated Writer, with the record in the folder's Production.db.
class ProductionRunTest : public test::CliRunFixture {
protected:
    void SetUp() override
    {
        CliRunFixture::SetUp();
        // 32 bytes 0x00..0x1F at address 0.
        folder.Write("image.hex",
            ":10000000000102030405060708090A0B0C0D0E0F78\n:10001000101112131415161718191A1B1C1D1E1F68\n:"
            "00000001FF\n");
    }

    // Puts the port, chip and image in front of the test's own words; the commands among those are
    // carried out in the order given.
    test::CliRunResult Run(std::vector<std::string> args)
    {
        args.insert(args.begin(), { "--port", "1", "--chip", "KV16A08", "--open", folder.File("image.hex") });
        return RunCommand(cli::RunHeadless, args);
    }

    Bytes ChipBytes(size_t from, size_t count) const
    {
        // Both iterators must come from the same vector, so the memory is taken once into a local.
        // The range asked for must lie within it, as nothing checks this.
        Bytes memory = sim->Memory();
        return { memory.begin() + static_cast<long>(from), memory.begin() + static_cast<long>(from + count) };
    }
};

TEST_F(ProductionRunTest, EachProgramGetsTheNextNumberAndVerifyPassesOnTheStampedChip)
{
    // The --serial value gives address, length, format and start: four bytes at 0x0E, big endian,
    // from 0x1000, which is 4096. The program step inside auto takes 4096 and the program command
    // after it takes 4097.
    test::CliRunResult run = Run({ "--serial", "0x0E:4:be:0x1000", "--auto-set", "erase,blank,program,verify", "auto",
        "program", "verify", "security" });
    ASSERT_EQ(run.status, cli::kExitOk) << run.err << run.out;
    EXPECT_TRUE(Contains(run.err, "auto: serial number 4096\n")) << run.err;
    EXPECT_TRUE(Contains(run.err, "program: serial number 4097\n")) << run.err;
    // The number 4097 is 00 00 10 01 and fills 0x0E to 0x11. The two bytes on either side, 0C 0D
    // and 12 13, are the image's own.
    EXPECT_EQ(ChipBytes(0x0C, 8), (Bytes { 0x0C, 0x0D, 0x00, 0x00, 0x10, 0x01, 0x12, 0x13 }))
        << "the second number, big endian, between the file's own bytes";

    // An auto run makes a single row with its steps inside, and the other commands make one row
    // each, so four commands give four rows.
    std::vector<ProductionRow> rows = StationRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].kind, "auto");
    EXPECT_EQ(rows[0].operations,
        (std::vector<production::OperationResult> { { "erase", Verdict::Pass }, { "blank", Verdict::Pass },
            { "program", Verdict::Pass }, { "verify", Verdict::Pass } }));
    EXPECT_EQ(rows[0].serial, 4096u);
    EXPECT_EQ(rows[1].serial, 4097u);
    EXPECT_EQ(rows[2].operations, (std::vector<production::OperationResult> { { "verify", Verdict::Pass } }));
    EXPECT_EQ(rows[2].serial, 4097u) << "verify checked the chip for the number just stamped";
    EXPECT_EQ(rows[3].serial, std::nullopt) << "security stamps nothing";
    for (const ProductionRow& row : rows) {
        EXPECT_TRUE(row.passed());
        EXPECT_EQ(row.chip, "KV16A08");
        EXPECT_EQ(row.fileName, "image.hex");
        EXPECT_EQ(row.fileSize, 32u);
        EXPECT_EQ(row.port, "COM1");
        EXPECT_EQ(row.firmwareVersion, "KVW7310  Firmware Version : 3.7");
        EXPECT_EQ(row.id.size(), 36u);
    }
    EXPECT_NE(rows[0].id, rows[1].id);
    // The number goes to the chip and not into the buffer: BufferData.bin must still hold 0E 0F 10
    // 11 where the chip holds the number.
    std::string image;
    for (char byte = 0; byte < 32; ++byte)
        image += byte;
    EXPECT_EQ(folder.Read("BufferData.bin").substr(0, 32), image)
        << "program and verify left the buffer image as the file made it";
}

TEST_F(ProductionRunTest, AStampedChipChecksAsStampedInItsRunAndLeavesTheNumberOutLater)
{
    const std::vector<std::string> serial { "--serial", "0x0E:4:be:0x1000" };
    // Puts the serial option before the words given, so that later runs can be made with the
    // setting or, through Run itself, without it.
    auto with = [&](std::vector<std::string> args) {
        args.insert(args.begin(), serial.begin(), serial.end());
        return Run(args);
    };
    test::CliRunResult run = with({ "--auto-set", "erase,blank,program,verify,compare", "auto", "verify", "compare" });
    ASSERT_EQ(run.status, cli::kExitOk) << run.err << run.out;
    size_t passes = 0;
    // Counts the passes by searching on from one character past the last find. One pass comes from
    // the compare inside auto and one from the compare command.
    for (size_t at = run.out.find("Compare =>PASS"); at != std::string::npos;
         at = run.out.find("Compare =>PASS", at + 1))
        ++passes;
    EXPECT_EQ(passes, 2u) << "the auto run's compare and the one after it: " << run.out;
    EXPECT_FALSE(Contains(run.out, "=>FAIL")) << run.out;

    // This run stamped nothing, so it cannot know the number beforehand. It reads 4096 off the
    // chip, reports it and leaves those four bytes out of the comparison.
    test::CliRunResult later = with({ "compare" });
    EXPECT_EQ(later.status, cli::kExitOk) << later.err << later.out;
    EXPECT_TRUE(Contains(later.err, "kvw7310-cli: serial number at 0xE: 4096\n")) << later.err;

    // A sum is taken over all the bytes and cannot leave the number out afterwards, so verify
    // fails on a chip stamped in an earlier run and points to compare.
    test::CliRunResult verify = with({ "verify" });
    EXPECT_EQ(verify.status, cli::kExitFailed);
    EXPECT_TRUE(Contains(verify.err,
        "verify: the chip's sum takes in its serial number at 0xE, which this run did not stamp, so it cannot match "
        "the buffer's; compare checks the chip leaving the number out"))
        << verify.err;

    // Here 0x0E to 0x11 are compared like other bytes: the chip holds 00 00 10 00 where the image
    // has 0E 0F 10 11, so three of them differ.
    test::CliRunResult withoutSetting = Run({ "compare" });
    EXPECT_EQ(withoutSetting.status, cli::kExitFailed) << "without the setting the number's bytes count";
    EXPECT_FALSE(Contains(withoutSetting.err, "serial number at")) << withoutSetting.err;

    // One byte of the file changed, away from the number: compare still finds it.
    folder.Write("changed.hex",
        ":10000000550102030405060708090A0B0C0D0E0F23\n:10001000101112131415161718191A1B1C1D1E1F68\n:"
        "00000001FF\n");
    // Calls RunCommand itself, because Run would open image.hex. In the changed file the first
    // byte is 0x55 instead of 0x00, so the checksum of that line falls from 0x78 to 0x23.
    test::CliRunResult changed = RunCommand(cli::RunHeadless,
        { "--port", "1", "--chip", "KV16A08", "--open", folder.File("changed.hex"), serial[0], serial[1], "compare" });
    EXPECT_EQ(changed.status, cli::kExitFailed);
    EXPECT_TRUE(Contains(changed.err, "reason: 1 byte differs, the first at 0x0")) << changed.err;
    EXPECT_TRUE(Contains(changed.err, "serial number at 0xE: 4096")) << changed.err;

    // Every compare is on record, the auto run's among its steps.
    std::vector<std::string> rows;
    for (const ProductionRow& row : StationRows())
        rows.push_back(row.kind + " " + production::OperationsText(row.operations));
    // A compare on its own has the kind "compare", while a lone verify is an "operation". Runs
    // that failed are recorded as well, in the order they were made.
    EXPECT_EQ(rows,
        (std::vector<std::string> { "auto erase:PASS blank:PASS program:PASS verify:PASS compare:PASS",
            "operation verify:PASS", "compare compare:PASS", "compare compare:PASS", "operation verify:FAIL",
            "compare compare:FAIL", "compare compare:FAIL" }));
}

TEST_F(ProductionRunTest, AFailedChipKeepsItsNumberAsVoid)
{
    // The fault touches verify alone, so program has already passed and stamped 7 by the time the
    // chip fails.
    sim->SetFaults({ .wrongSumFor = kOpVerify });
    test::CliRunResult failed = Run({ "--serial", "0x10:2:dec:7", "--auto-set", "program,verify", "auto" });
    EXPECT_EQ(failed.status, cli::kExitFailed);
    EXPECT_TRUE(Contains(failed.err, "auto: serial number 7 (void: the chip failed)")) << failed.err;
    sim->SetFaults({});
    // The setting still says 7, but the series has moved on: the number of the failed chip is not
    // given out again and this chip gets 8.
    test::CliRunResult next = Run({ "--serial", "0x10:2:dec:7", "program" });
    EXPECT_EQ(next.status, cli::kExitOk) << next.err;
    // The "dec" format writes digits as characters, padded to the length given, so 8 in two bytes
    // is '0' '8'.
    EXPECT_EQ(ChipBytes(0x10, 2), (Bytes { '0', '8' }));

    std::vector<ProductionRow> rows = StationRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(rows[0].passed());
    EXPECT_EQ(rows[0].serial, 7u);
    EXPECT_EQ(rows[0].failureReason, "verify: the Writer's sum differs from the program's");
    // The row lists the steps up to and including the one that failed, and the failure reason
    // names that step.
    EXPECT_EQ(rows[0].operations,
        (std::vector<production::OperationResult> { { "program", Verdict::Pass }, { "verify", Verdict::Fail } }));
    EXPECT_TRUE(rows[1].passed());
    EXPECT_EQ(rows[1].serial, 8u);
}

TEST_F(ProductionRunTest, ASeriesIsToldWhenNewAndNeverNumbersAChipTwice)
{
    test::CliRunResult first = Run({ "--serial", "0x8:4:le:1", "program" });
    ASSERT_EQ(first.status, cli::kExitOk) << first.err;
    EXPECT_TRUE(Contains(first.err, "serial series KV16A08 0x8:4 is new in this store; it starts at 1\n")) << first.err;
    // The start of 1 applies only when the series is new. This run finds it at 2, takes 2 and 3
    // for its two programs and leaves it at 4.
    test::CliRunResult again = Run({ "--serial", "0x8:4:le:1", "program", "program" });
    ASSERT_EQ(again.status, cli::kExitOk) << again.err;
    EXPECT_TRUE(Contains(again.err, "program: serial number 2\nkvw7310-cli: program: serial number 3\n")) << again.err;
    const std::string continues = "serial series KV16A08 0x8:4 is at 2 already; it continues from there";
    EXPECT_TRUE(Contains(again.err, continues)) << again.err;
    // The first and the last place of the text are the same only if it occurs once, although two
    // programs ran.
    EXPECT_EQ(again.err.find(continues), again.err.rfind(continues)) << "said once in a run";

    // The fifth part of the setting is the step. A series keeps the format and step of its first
    // use, so a step of 2 is refused before the Writer is asked to program. No number is lost by
    // it: the next run still finds the series at 4.
    test::CliRunResult otherStep = Run({ "--serial", "0x8:4:le:1:2", "program" });
    EXPECT_EQ(otherStep.status, cli::kExitFailed);
    EXPECT_TRUE(Contains(otherStep.err,
        "program refused: no serial number could be had: serial series KV16A08 0x8:4 "
        "counts in le by 1 since its first use; this run asks le by 2"))
        << otherStep.err;
    EXPECT_FALSE(Contains(otherStep.out, "PROGRAM...")) << otherStep.out;

    // A start beyond the counter moves the series forward, so 4 to 99 are skipped for good. In
    // four little-endian bytes 100 is 100, 0, 0, 0.
    test::CliRunResult ahead = Run({ "--serial", "0x8:4:le:100", "program" });
    ASSERT_EQ(ahead.status, cli::kExitOk) << ahead.err;
    EXPECT_TRUE(Contains(ahead.err, "serial series KV16A08 0x8:4 moves forward from 4 to 100; 4 to 99 are never used"))
        << ahead.err;
    EXPECT_EQ(ChipBytes(0x08, 4), (Bytes { 100, 0, 0, 0 }));

    // A lost store starts the series again, and says so.
    for (const char* file : { "Production.db", "Production.db-wal", "Production.db-shm" })
        std::filesystem::remove(folder.File(file));
    // With the database gone together with SQLite's log and shared-memory files, nothing remembers
    // that 100 was used. Numbers would repeat from here on, which is why the message matters.
    test::CliRunResult lost = Run({ "--serial", "0x8:4:le:1", "program" });
    EXPECT_TRUE(Contains(lost.err, "serial series KV16A08 0x8:4 is new in this store; it starts at 1\n")) << lost.err;
}

TEST_F(ProductionRunTest, AStampThatCannotBeMadeStopsProgramBeforeTheWriter)
{
    // The image ends at 0x1F, so four bytes from 0x1E would reach 0x21, two past its end. In the
    // second case the socket folder named in the address does not exist, so no connection can be
    // made and no number obtained.
    struct Case {
        const char* intent;
        std::vector<std::string> args;
        const char* problem;
    } cases[] = {
        { .intent = "past the end of the loaded file",
            .args = { "--serial", "0x1E:4:le:1", "program" },
            .problem = "program refused: the serial number at 0x1E..0x21 lies outside the data programmed" },
        { .intent = "a line server that does not answer",
            .args = { "--store", "postgresql://kvw@/none?host=" + folder.File("no-server"), "--serial", "0:4:le:1",
                "program" },
            .problem = "program refused: no serial number could be had: cannot reach the production server" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        test::CliRunResult run = Run(c.args);
        EXPECT_EQ(run.status, cli::kExitFailed);
        EXPECT_TRUE(Contains(run.err, c.problem)) << run.err;
        EXPECT_FALSE(Contains(run.out, "PROGRAM...")) << run.out;
    }
    // The code is -1 as long as the simulator has carried out no command, so one check after the
    // loop covers both cases.
    EXPECT_EQ(sim->LastExchange().code, -1) << "nothing reached the Writer";
    // A refused command leaves no row either: the record holds what was done to chips, not what
    // was asked for.
    EXPECT_TRUE(StationRows().empty());
}

TEST_F(ProductionRunTest, AStoreThatCannotTakeTheRowStopsTheCommandBeforeTheChip)
{
    // A file of 4096 'x' characters has no SQLite header, so it is there and can be opened but is
    // not a database.
    const std::string damaged(4096, 'x');
    folder.Write("Production.db", damaged);
    test::CliRunResult run = Run({ "erase", "program" });
    EXPECT_EQ(run.status, cli::kExitFailed);
    // The run does not stop at the first refusal: erase and program each get the full message,
    // with the path to move aside.
    for (const char* command : { "erase", "program" })
        EXPECT_TRUE(Contains(run.err,
            std::string(command) + " refused: the production record cannot be used: file is not a database; move "
                + folder.File("Production.db") + " aside to start a new one; its numbers would start again\n"))
            << run.err;
    EXPECT_FALSE(Contains(run.out, "ERASE...")) << run.out;
    EXPECT_EQ(sim->LastExchange().code, -1) << "nothing but the start-up handshake reached the Writer";

    test::CliRunResult unrecorded = Run({ "--no-record", "erase", "program" });
    EXPECT_EQ(unrecorded.status, cli::kExitOk) << unrecorded.err;
    // A result of 0 means that the notice is the very first thing written to the error output.
    EXPECT_EQ(unrecorded.err.find("kvw7310-cli: --no-record: this run leaves no production record\n"), 0u)
        << unrecorded.err;
    // The first "--no-record" begins at index 13, after "kvw7310-cli: ", so a search from 20
    // passes over it and finds only a repeat.
    EXPECT_EQ(unrecorded.err.find("--no-record", 20), std::string::npos) << "said once: " << unrecorded.err;
    EXPECT_TRUE(Contains(unrecorded.out, "Program =>PASS")) << unrecorded.out;
    EXPECT_EQ(folder.Read("Production.db"), damaged) << "the store was left alone";
    // Numbers are counted in the record, so asking for both is a usage error and not a failed run.
    EXPECT_EQ(Run({ "--no-record", "--serial", "0:4:le:1", "program" }).status, cli::kExitUsage)
        << "no numbers without a record";
}

TEST_F(ProductionRunTest, AStoreThatCannotBeOpenedStopsTheCommandBeforeTheChip)
{
    const std::string store = folder.File("Production.db");
    // Ready makes a real database, and the inner scope closes it before the file is cut. The 100
    // bytes left are just SQLite's file header, so the file still passes for a database but its
    // first page is incomplete.
    auto cutShort = [&] {
        {
            production::SqliteConnection connection(store);
            ASSERT_TRUE(production::SqlStore(connection).Ready().ok());
        }
        std::filesystem::resize_file(store, 100);
    };
    // The three cases fail in different ways: a folder cannot be opened as a file, the link leads
    // into a folder that does not exist, so SQLite cannot create a file there, and the cut file
    // opens but cannot be read.
    struct Case {
        const char* intent;
        std::function<void()> make;
        const char* problem;
    } cases[] = {
        { "a folder", [&] { std::filesystem::create_directory(store); }, "unable to open database file" },
        { "a link to nowhere", [&] { std::filesystem::create_symlink(folder.File("gone/Production.db"), store); },
            "unable to open database file" },
        { "cut short", cutShort, "database disk image is malformed" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        // The case before may have left a folder or a link at this path. remove_all takes either,
        // removes a link without following it, and does not mind a path that is missing.
        for (const char* end : { "", "-wal", "-shm" })
            std::filesystem::remove_all(store + end);
        c.make();
        test::CliRunResult run = Run({ "program" });
        EXPECT_EQ(run.status, cli::kExitFailed);
        EXPECT_TRUE(
            Contains(run.err, std::string("program refused: the production record cannot be used: ") + c.problem))
            << run.err;
        EXPECT_TRUE(Contains(run.err, "move " + store + " aside to start a new one")) << run.err;
        EXPECT_FALSE(Contains(run.out, "PROGRAM...")) << run.out;
    }
    EXPECT_EQ(sim->LastExchange().code, -1) << "nothing but the start-up handshake reached the Writer";
}

TEST_F(ProductionRunTest, ALineServerAwayIsToldOnEveryRunWithTheRowsWaiting)
{
    // Nothing creates this folder, so the address is well formed but has no server behind it.
    const std::string away = "postgresql://kvw@/none?host=" + folder.File("no-server");
    // No serial number is asked for, so programming succeeds without the server and its row is
    // kept. Each run adds one, giving "1 row waits" and then "2 rows wait", and the earlier row is
    // not lost in between.
    for (int run = 1; run <= 2; ++run) {
        test::CliRunResult program = Run({ "--store", away, "program" });
        EXPECT_EQ(program.status, cli::kExitOk) << program.err;
        EXPECT_TRUE(Contains(program.err,
            "kvw7310-cli: the production server has not taken the rows: cannot reach the production server: "))
            << program.err;
        EXPECT_TRUE(Contains(program.err,
            (run == 1 ? "; 1 row waits in " : "; 2 rows wait in ") + folder.File("Production.db") + " to be sent\n"))
            << program.err;
    }
    // The report shows the waiting rows but still returns a failure, so that a script does not
    // take them for the whole line's record.
    test::CliRunResult report = RunCommand(cli::RunReport, { "--store", away });
    EXPECT_EQ(report.status, cli::kExitFailed) << "the line's own rows could not be read";
    EXPECT_TRUE(Contains(report.err, "shown: the 2 rows that wait at this station for the server, marked (waiting)"))
        << report.err;
    EXPECT_TRUE(Contains(report.out, "KV16A08  image.hex (waiting)         2       0          0  100.0%"))
        << report.out;
}

TEST_F(ProductionRunTest, TheDesktopsStoreInProductionIniServesWhenNeitherOptionNorEnvironmentNamesOne)
{
    const std::string away = "postgresql://kvw@/none?host=" + folder.File("no-server");
    const std::string lineStore = "the production server has not taken the rows: cannot reach the production server";
    // The option goes before the environment, and the environment before the ini file. In the
    // second case a good option hides a bad file; in the fourth a bad environment hides a good
    // file. The expected text shows which source was used, since a bad one is named in front of
    // the message.
    struct Case {
        std::string settings;
        const char* environment;
        std::optional<std::string> option;
        int status;
        // Differs from status where the server is away: program can keep its row and succeed, but
        // a report has to read the server and fails.
        int reportStatus;
        std::string told;
    } cases[] = {
        { "garbage", nullptr, std::nullopt, cli::kExitUsage, cli::kExitUsage,
            folder.File("Production.ini") + ": --store takes a PostgreSQL URI" },
        { "garbage", nullptr, away, cli::kExitOk, cli::kExitFailed, lineStore },
        { away, nullptr, std::nullopt, cli::kExitOk, cli::kExitFailed, lineStore },
        { away, "garbage", std::nullopt, cli::kExitUsage, cli::kExitUsage, "KVW_PRODUCTION_STORE: --store takes" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings + (c.environment ? ", environment " + std::string(c.environment) : "")
            + (c.option ? ", --store " + *c.option : ""));
        folder.Write("Production.ini", "Store=" + c.settings + "\r\n");
        // Filled only in the case that names a variable. Its destructor puts the old state back at
        // the end of each pass, so the next case is not affected.
        std::optional<ScopedEnvironment> environment;
        if (c.environment)
            environment.emplace("KVW_PRODUCTION_STORE", c.environment);
        std::vector<std::string> option;
        if (c.option)
            option = { "--store", *c.option };
        std::vector<std::string> program = option;
        program.push_back("program");
        test::CliRunResult run = Run(program);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_TRUE(Contains(run.err, c.told)) << run.err;
        EXPECT_EQ(RunCommand(cli::RunReport, option).status, c.reportStatus);
    }
}

TEST_F(ProductionRunTest, AStoreIsAPostgresAddressOrConnectionString)
{
    // None of these is a PostgreSQL address or a complete key=value string: one has no value, one
    // an unclosed quote, one another scheme. They are usage errors, found before any chip work,
    // for programming and report alike.
    for (const char* store : { "garbage", "host", "host=", "dbname='open", "http://db/production" }) {
        SCOPED_TRACE(store);
        test::CliRunResult run = Run({ "--store", store, "program" });
        EXPECT_EQ(run.status, cli::kExitUsage);
        EXPECT_TRUE(Contains(run.err, "--store takes a PostgreSQL URI")) << run.err;
        EXPECT_EQ(RunCommand(cli::RunReport, { "--store", store }).status, cli::kExitUsage);
    }
    {
        // The same check applies to a store from the environment, with the variable's name put
        // before the message. The scope unsets it again before the accepted forms are tried.
        ScopedEnvironment environment("KVW_PRODUCTION_STORE", "garbage");
        test::CliRunResult fromEnvironment = Run({ "program" });
        EXPECT_EQ(fromEnvironment.status, cli::kExitUsage);
        EXPECT_TRUE(Contains(fromEnvironment.err, "KVW_PRODUCTION_STORE: --store takes")) << fromEnvironment.err;
        EXPECT_EQ(RunCommand(cli::RunReport, {}).status, cli::kExitUsage);
    }
    const std::string noServer = folder.File("no-server");
    // Both URI schemes and the key=value form are accepted, the latter also with blanks round the
    // equals sign and quoted values. Reaching the connection error, not the usage error, shows
    // that the text was accepted.
    for (const std::string& store :
        { "postgres://kvw@/none?host=" + noServer, "postgresql://kvw@/none?host=" + noServer,
            "host=" + noServer + " dbname=none", "host = '" + noServer + "' user=kvw" }) {
        SCOPED_TRACE(store);
        test::CliRunResult report = RunCommand(cli::RunReport, { "--store", store });
        EXPECT_EQ(report.status, cli::kExitFailed) << "taken, and the server is not there: " << report.err;
        EXPECT_TRUE(Contains(report.err, "cannot reach the production server")) << report.err;
    }
    EXPECT_EQ(sim->LastExchange().code, -1);
    EXPECT_TRUE(StationRows().empty());

    test::CliRunResult withPassword
        = RunCommand(cli::RunReport, { "--store", "postgresql://kvw:s3cret@/none?host=" + noServer });
    EXPECT_EQ(withPassword.status, cli::kExitFailed);
    EXPECT_TRUE(Contains(withPassword.err, "warning: the password in --store can be read by other users"))
        << withPassword.err;
    // Searching the two outputs joined together covers both at once, the connection error
    // included.
    EXPECT_FALSE(Contains(withPassword.err + withPassword.out, "s3cret")) << withPassword.err;
}

TEST_F(ProductionRunTest, TheLinesAdministratorSetsUpTheServerAndAStationThatFindsNoneSaysSo)
{
    // Wrong arguments are refused without a server, so they are tested before the test can be
    // skipped.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>> {
             {}, { "init" }, { "init", "--store", "garbage" }, { "drop", "--store", "host=db" } })
        EXPECT_EQ(RunCommand(cli::RunStore, args).status, cli::kExitUsage);
    auto socket = test::TestPostgresSocket();
    if (!socket)
        GTEST_SKIP() << test::kNoTestPostgres;
    auto database = test::FreshPostgresDatabase(*socket);
    ASSERT_TRUE(database);
    const std::string line = test::PostgresConnectionString(*socket, *database);

    // The database exists but has no tables. The station does not create them itself: program is
    // refused and the message names the administrator's command.
    test::CliRunResult unset = Run({ "--store", line, "--serial", "0:4:le:1", "program" });
    EXPECT_EQ(unset.status, cli::kExitFailed);
    EXPECT_TRUE(Contains(unset.err,
        "program refused: no serial number could be had: the production server "
        "holds no production record yet: its administrator sets it up with kvw7310-cli "
        "store init"))
        << unset.err;
    EXPECT_EQ(sim->LastExchange().code, -1) << "nothing reached the Writer";
    // The refused run may have made the local file. It is removed so that the check after store
    // init can tell whether init itself writes one.
    std::filesystem::remove(folder.File("Production.db"));

    // The second pass shows that init may be repeated on a server already set up, with the same
    // result.
    for (int time = 0; time < 2; ++time) {
        test::CliRunResult init = RunCommand(cli::RunStore, { "init", "--store", line });
        EXPECT_EQ(init.status, cli::kExitOk) << init.err;
        EXPECT_TRUE(Contains(init.out, "is up to date")) << init.out;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.File("Production.db"))) << "store init writes no local file";
    test::CliRunResult program = Run({ "--store", line, "--serial", "0:4:le:1", "program", "erase" });
    EXPECT_EQ(program.status, cli::kExitOk) << program.err;
    // The number is 1, so the request refused before the set-up took nothing from the series.
    EXPECT_TRUE(Contains(program.err, "program: serial number 1\n")) << program.err;

    // The line's report, read from the server a page at a time.
    test::CliRunResult report = RunCommand(cli::RunReport, { "--store", line, "--chip", "kv16a08" });
    EXPECT_EQ(report.status, cli::kExitOk) << report.err;
    EXPECT_TRUE(Contains(report.out, "KV16A08  image.hex         1       0          0  100.0%")) << report.out;
    // The erase gets a line of its own without a percentage, while the program run is counted in
    // the yield. The chip's name was asked for in lower case and matched all the same.
    EXPECT_TRUE(Contains(report.out, "KV16A08  image.hex  erase           1       0          0")) << report.out;
}

TEST_F(ProductionRunTest, ReportSumsTheChipRunsAndListsTheOtherCommandsApart)
{
    ASSERT_EQ(Run({ "--auto-set", "erase,program,verify,compare", "program", "auto", "compare", "erase" }).status,
        cli::kExitOk);
    // The two chip runs so far, program and auto, have passed. This third one fails, so the yield
    // is 2 of 3, or 66.7%; compare and erase do not enter into it.
    sim->SetFaults({ .wrongStatus = kOpProgram });
    ASSERT_EQ(Run({ "program" }).status, cli::kExitFailed);

    const std::string chipRuns
        = "KV16A08  image.hex         2       1          0   66.7%  program: the Writer answered 0x55 for the final "
          "status (1)\n";
    const std::string others = "other commands, not in the yield:\n"
                               "chip     file       command    passed  failed  cancelled  most frequent failures\n"
                               "KV16A08  image.hex  compare         1       0          0  \n"
                               "KV16A08  image.hex  erase           1       0          0  \n";
    for (const char* chip : { "KV16A08", "kv16a08" }) {
        test::CliRunResult report = RunCommand(cli::RunReport, { "--chip", chip });
        EXPECT_EQ(report.status, cli::kExitOk) << report.err;
        EXPECT_TRUE(Contains(report.out, chipRuns)) << report.out;
        EXPECT_TRUE(Contains(report.out, others)) << report.out;
    }
    // Another chip's name must filter out the rows altogether, from both tables.
    test::CliRunResult none = RunCommand(cli::RunReport, { "--chip", "KV192D1" });
    EXPECT_FALSE(Contains(none.out, "KV16A08")) << none.out;
    test::CliRunResult future = RunCommand(cli::RunReport, { "--since", "2999-01-01", "--csv" });
    EXPECT_TRUE(future.out.ends_with(",serial,result,job,job_sha256,image_sha256\r\n"))
        << "only the header line: " << future.out;
    // The first line ending is also the last two characters, so the header is the only line. A
    // report without rows is still valid CSV.
    EXPECT_EQ(future.out.find("\r\n"), future.out.size() - 2) << future.out;

    test::CliRunResult csv = RunCommand(cli::RunReport, { "--csv" });
    EXPECT_EQ(csv.status, cli::kExitOk);
    std::vector<ProductionRow> rows = StationRows();
    ASSERT_EQ(rows.size(), 5u);
    std::vector<std::string> lines;
    // The loop's condition finds the next line ending and stores its place in end. The next search
    // starts two characters further on, past the CR and LF.
    for (size_t from = 0, end; (end = csv.out.find("\r\n", from)) != std::string::npos; from = end + 2)
        lines.push_back(csv.out.substr(from, end - from));
    // One header and five rows: program, auto, compare, erase and the failed program.
    ASSERT_EQ(lines.size(), 6u) << csv.out;
    // Row i stands in line i + 1 because of the header. Index 4 is the failed program, the only
    // row that ends in FAIL.
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_TRUE(lines[i + 1].starts_with(rows[i].id)) << "oldest first: " << lines[i + 1];
        // No job, and the image that --open loaded.
        EXPECT_TRUE(lines[i + 1].ends_with((i == 4 ? ",FAIL,,," : ",PASS,,,") + rows[i].origin.imageSha256))
            << lines[i + 1];
        // A SHA-256 value is 32 bytes, written as 64 hexadecimal digits.
        EXPECT_EQ(rows[i].origin.imageSha256.size(), 64u);
    }
}

TEST_F(ProductionRunTest, AReportsBadOptionSaysWhatIsWrong)
{
    // The dates cover two kinds of mistake: "yesterday" does not have the form of a date, while
    // 2026-02-30 has it but names a day that does not exist.
    const struct {
        std::vector<std::string> args;
        const char* problem;
    } cases[] = {
        { { "--since", "yesterday" }, "--since: yesterday is no DATE" },
        { { "--since", "2026-02-30" }, "--since: 2026-02-30 is no DATE" },
        { { "--since" }, "--since needs a value" },
        { { "--chip", "" }, "--chip takes a chip's name" },
        { { "--cvs" }, "unknown option --cvs" },
        { { "yesterday" }, "unknown operand yesterday" },
        { { "--csv", "--json" }, "--csv and --json do not go together" },
        { { "--store", "garbage" }, "--store takes a PostgreSQL URI" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        test::CliRunResult report = RunCommand(cli::RunReport, c.args);
        EXPECT_EQ(report.status, cli::kExitUsage);
        // The problem must come first, straight after the program and command names, with the
        // usage text behind it.
        EXPECT_TRUE(report.err.starts_with(std::string("kvw7310-cli: report: ") + c.problem)) << report.err;
        EXPECT_TRUE(Contains(report.err, "usage: kvw7310-cli report")) << report.err;
        // The messages go to the error output alone, so whoever reads the report from standard
        // output gets nothing instead of a usage text.
        EXPECT_EQ(report.out, "");
    }
}

} // namespace
} // namespace kvw
