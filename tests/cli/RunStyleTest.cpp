/*
 * Runs the headless command line against the simulated writer and checks how options alter what is
 * told and what is done: quiet and verbose output, the byte trace, chip name matching and the dry
 * run. Most tests go through a helper that adds the port, then compare exit status, stdout and
 * stderr separately, because the log lines and the side remarks go to different streams. The
 * simulator's last exchange serves as proof that nothing was sent. A final table checks the
 * progress timing text without any run.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "cli/Commands.h"
#include "cli/TerminalProgress.h"
#include "document/RecordFile.h"
#include "document/SysDoc.h"
#include "production/ProductionDatabase.h"
#include "production/SerialSetting.h"
#include "tests/cli/CliRunFixture.h"

namespace kvw {
namespace {

using test::CliRunResult;

class RunStyleTest : public test::CliRunFixture {
protected:
    // Puts --port 1 in front of the arguments. A test may still give its own --port, since the
    // later one takes effect, as the dry run over two ports shows. A test that needs the port from
    // the record has to call RunCommand itself.
    CliRunResult Run(std::vector<std::string> args)
    {
        args.insert(args.begin(), { "--port", "1" });
        return RunCommand(cli::RunHeadless, args);
    }

    // The bytes of a transcript, each direction run together, after checking every line's form.
    static std::map<std::string, std::string> Bytes(const std::string& transcript)
    {
        // A line is a time with six decimals, the direction, and one or more upper-case hex bytes,
        // each with a space before it. The second group keeps those spaces, so joined pieces still
        // read as separate bytes.
        static const std::regex kLine(R"(\d+\.\d{6} (PC>|WR<)((?: [0-9A-F]{2})+))");
        std::map<std::string, std::string> bytes;
        std::istringstream lines(transcript);
        for (std::string line; std::getline(lines, line);) {
            std::smatch match;
            EXPECT_TRUE(std::regex_match(line, match, kLine)) << line;
            // Joining by direction drops the times and the places where a burst was split. Both
            // may differ between two transcripts of the same exchange.
            bytes[match[1]] += match[2];
        }
        return bytes;
    }
};

TEST_F(RunStyleTest, QuietLeavesOutTheAdaptorBoardAdvice)
{
    const std::string advice = "Please used with KVW2205 adaptor board";
    CliRunResult told = Run({ "--chip", "TQ512031", "erase" });
    EXPECT_EQ(told.status, cli::kExitOk) << told.err;
    EXPECT_NE(told.err.find(advice), std::string::npos) << told.err;
    CliRunResult quiet = Run({ "-q", "--chip", "tq512031", "erase" });
    EXPECT_EQ(quiet.status, cli::kExitOk) << quiet.err;
    // Stdout has to be identical, so quiet may take away only what goes to stderr. The second run
    // also spells the chip in lower case, which must not alter the log.
    EXPECT_EQ(quiet.out, told.out) << "the log lines stay";
    EXPECT_EQ(quiet.err.find(advice), std::string::npos) << quiet.err;
}

// -q leaves the start-up connection's banner out; a connect asked for keeps its own lines.
TEST_F(RunStyleTest, QuietLeavesOutTheStartupBanner)
{
    CliRunResult told = Run({ "--chip", "KV16A08", "erase" });
    EXPECT_NE(told.err.find("Connect Success"), std::string::npos) << told.err;
    CliRunResult quiet = Run({ "-q", "--chip", "KV16A08", "erase" });
    EXPECT_EQ(quiet.status, cli::kExitOk) << quiet.err;
    EXPECT_EQ(quiet.out, told.out);
    EXPECT_EQ(quiet.err.find("Connect Success"), std::string::npos) << quiet.err;
    EXPECT_EQ(quiet.err.find("Firmware"), std::string::npos) << quiet.err;
    // Here the connection is the command itself, so its lines are expected on stdout, while the
    // start-up banner above was looked for on stderr.
    CliRunResult connect = Run({ "-q", "--chip", "KV16A08", "connect" });
    EXPECT_EQ(connect.status, cli::kExitOk) << connect.err;
    EXPECT_NE(connect.out.find("Connect Success"), std::string::npos) << connect.out;
    EXPECT_NE(connect.out.find("Firmware Version : 3.7"), std::string::npos) << connect.out;
}

TEST_F(RunStyleTest, VerboseSummarisesEachBurstOnStderr)
{
    CliRunResult run = Run({ "-v", "--chip", "KV16A08", "erase" });
    EXPECT_EQ(run.status, cli::kExitOk) << run.err;
    // Each line is searched for by itself, so the test fixes the wording and the byte values but
    // not their order.
    for (const char* line : { "kvw7310-cli: sent 1 byte: 33\n", "kvw7310-cli: received 1 byte: E7\n",
             "kvw7310-cli: sent 1 byte: 00\n", "kvw7310-cli: received 1 byte: AA\n" })
        EXPECT_NE(run.err.find(line), std::string::npos) << line << " in\n" << run.err;
    EXPECT_EQ(run.out, "ERASE...\nChip Erase =>PASS\n") << "stdout keeps the log lines only";
}

// -vv is --verbose twice: the bursts the summary cuts after eight bytes are shown whole.
TEST_F(RunStyleTest, VerboseTwiceShowsEveryByteOfABurst)
{
    CliRunResult once = Run({ "-v", "--chip", "KV16A08", "read" });
    EXPECT_EQ(once.status, cli::kExitOk) << once.err;
    // The trailing dots mark a burst that was cut, so the read must produce at least one of them
    // for the comparison with the second run to mean anything.
    EXPECT_NE(once.err.find(" ...\n"), std::string::npos) << once.err;
    CliRunResult twice = Run({ "--verbose", "--verbose", "--chip", "KV16A08", "read" });
    EXPECT_EQ(twice.status, cli::kExitOk) << twice.err;
    EXPECT_EQ(twice.err.find(" ...\n"), std::string::npos) << twice.err;
    // Missing dots alone could also come from missing lines, so the output has to grow as well.
    EXPECT_GT(twice.err.size(), once.err.size() + 1000) << "the bursts of the read, whole";
}

// Both ends of one run write the same form, so the two transcripts carry the same bytes.
TEST_F(RunStyleTest, TheTraceMatchesTheSimulatedWritersTranscript)
{
    // The old simulator has to be destroyed before the new one is built. A plain assignment would
    // construct the new one first, and for a while both would exist with the same ports/COM1 link
    // in play.
    sim.reset();
    sim = std::make_unique<sim::WriterSim>(sim::SimConfig {
        .programFolder = folder.path(), .chipName = "KV16A08", .transcriptPath = folder.File("writer.txt") });
    ASSERT_TRUE(sim->Start());
    ASSERT_TRUE(sim->LinkAs(folder.File("ports/COM1")));
    CliRunResult run = Run({ "--trace", folder.File("cli.txt"), "--chip", "KV16A08", "erase", "blank" });
    ASSERT_EQ(run.status, cli::kExitOk) << run.err;
    // The writer's transcript is compared to its last byte, so the simulator has to be idle before
    // the file is read.
    ASSERT_TRUE(sim->WaitIdle());
    const auto ours = Bytes(folder.Read("cli.txt"));
    const auto writers = Bytes(folder.Read("writer.txt"));
    // Each byte takes three characters, a space and two digits, so the first six characters are
    // the first two bytes sent.
    EXPECT_EQ(ours.at("PC>").substr(0, 6), " 33 00") << "the version request, then the erase code";
    EXPECT_EQ(ours, writers);
}

TEST_F(RunStyleTest, ATraceFileThatCannotBeMadeStopsTheRun)
{
    CliRunResult run = Run({ "--trace", folder.File("no/such/folder/trace.txt"), "erase" });
    EXPECT_EQ(run.status, cli::kExitFailed);
    EXPECT_NE(run.err.find("can't create the trace file"), std::string::npos) << run.err;
    // The code -1 means that the simulator saw no exchange: the trace file is tried before
    // anything goes to the writer.
    EXPECT_EQ(sim->LastExchange().code, -1);
}

TEST_F(RunStyleTest, ChipNamesMatchInAnyCaseAndAMistypedOneGetsSuggestions)
{
    CliRunResult anyCase = Run({ "--chip", "kv16a08", "new" });
    EXPECT_EQ(anyCase.status, cli::kExitOk) << anyCase.err;
    EXPECT_EQ(ParseRecord(folder.Read(kRecordFileName)).items.deviceName, "KV16A08") << "the catalogue's spelling";

    // One digit is missing, which is near enough to KV16A08 for a suggestion. The name of eight Zs
    // below resembles nothing in the catalogue, so its message has to end without one.
    CliRunResult mistyped = Run({ "--chip", "KV16A8", "erase" });
    EXPECT_EQ(mistyped.status, cli::kExitRejected);
    EXPECT_EQ(mistyped.err, "kvw7310-cli: the catalogue has no chip KV16A8; did you mean KV16A08?\n");
    CliRunResult unlike = Run({ "--chip", "ZZZZZZZZ", "erase" });
    EXPECT_EQ(unlike.err, "kvw7310-cli: the catalogue has no chip ZZZZZZZZ\n");
}

TEST_F(RunStyleTest, UnknownOptionsAreToldAsUnknown)
{
    for (const char* option : { "--version", "--speed", "-x" }) {
        CliRunResult run = Run({ option, "erase" });
        EXPECT_EQ(run.status, cli::kExitUsage);
        // Only the start of stderr is fixed, so more text may follow the line that names the
        // option.
        EXPECT_EQ(run.err.rfind(std::string("kvw7310-cli: unknown option ") + option + "\n", 0), 0u) << run.err;
    }
}

TEST_F(RunStyleTest, ADryRunChecksEverythingAndTouchesNothing)
{
    // The first record holds 4 bytes for address 0x0010. Its other bytes add up to 0x1E, so the
    // checksum is 0xE2; the second record ends the file.
    folder.Write("demo.hex", ":0400100001020304E2\n:00000001FF\n");
    CliRunResult run = Run({ "--dry-run", "--chip", "kv16a08", "--open", folder.File("demo.hex"), "--auto-set",
        "erase,program,verify", "auto", "save", folder.File("copy.bin") });
    EXPECT_EQ(run.status, cli::kExitOk) << run.err;
    EXPECT_EQ(run.out,
        "dry run: COM1 is " + folder.File("ports/COM1")
            + ", left unopened\n"
              "dry run: chip KV16A08, 16384 bytes, files in "
            + folder.path()
            + "\n"
              "dry run: "
            + folder.File("demo.hex")
            + " loads\n"
              "dry run: the record would go to "
            + folder.File("Production.db")
            + ", made by its first row\n"
              "dry run: would run auto save "
            + folder.File("copy.bin") + "\n");
    EXPECT_EQ(sim->LastExchange().code, -1) << "nothing was sent";
    // The commands named would normally leave files behind, so the folder is searched for each of
    // them, including the database whose path the dry run has just told.
    for (const char* file : { kRecordFileName, kBufferFileName, "KVW7310_Temp.bin", "copy.bin", "Production.db" })
        EXPECT_FALSE(folder.Exists(file)) << file << " was written";
}

// Each port of a list is named with its device; --serial tells its series and next number, from
// the station's record once there is one.
TEST_F(RunStyleTest, ADryRunNamesEveryPortAndTheNextSerialNumber)
{
    // The serial setting starts at 1000, the number the first dry run must announce while there is
    // no database yet.
    const std::vector<std::string> args
        = { "--dry-run", "--port", "1,/dev/ttyUSB7", "--chip", "KV16A08", "--serial", "0x10:4:bcd:1000", "erase" };
    CliRunResult first = Run(args);
    EXPECT_EQ(first.status, cli::kExitOk) << first.err;
    for (const std::string& line : { "dry run: COM1 is " + folder.File("ports/COM1") + ", left unopened\n",
             std::string("dry run: /dev/ttyUSB7, left unopened\n"),
             std::string("dry run: serial numbers of series KV16A08 0x10:4: the next chip would get 1000\n") })
        EXPECT_NE(first.out.find(line), std::string::npos) << line << " in\n" << first.out;

    {
        // The block closes the database before the next run opens it. Taking one number here uses
        // up 1000, so the later run must tell 1001; had the first dry run taken a number itself,
        // it would tell 1002.
        production::ProductionDatabase database(folder.path(), "");
        auto handed = database.store().AllocateSerial(production::SeriesOf(
            std::get<production::SerialSetting>(production::ParseSerialSetting("0x10:4:bcd:1000")), "KV16A08"));
        ASSERT_TRUE(handed.ok()) << handed.text();
    }
    CliRunResult later = Run(args);
    EXPECT_NE(later.out.find("dry run: the station's Production.db answers\n"), std::string::npos) << later.out;
    EXPECT_NE(later.out.find("the next chip would get 1001\n"), std::string::npos) << later.out;
    EXPECT_EQ(sim->LastExchange().code, -1) << "nothing was sent";
}

TEST_F(RunStyleTest, ADryRunTellsEveryInputThatWouldStopTheRun)
{
    // The checksum F9 is right for this record, since 07 and F9 add up to 0x100. Only the record
    // type 07 is at fault, so the message must be about the type.
    folder.Write("bad.hex", ":00000007F9\n");
    // Only the verify file is removed. The erase file stays, so the test can also show that a good
    // file goes unmentioned.
    std::remove(folder.File("KV16A08_Verify.kcs").c_str());
    CliRunResult run = Run({ "--dry-run", "--chip", "KV16A08", "--open", folder.File("bad.hex"), "erase", "verify",
        "save", folder.File("none/copy.bin") });
    EXPECT_EQ(run.status, cli::kExitRejected);
    // Three separate faults are set up in one run: the missing file, the bad record and a save
    // into a folder that does not exist. Finding all of them shows that the check goes on after
    // the first.
    for (const char* problem : { "KV16A08_Verify.kcs: cannot be opened", "Unkonw Intel HEX type!", "save " })
        EXPECT_NE(run.err.find(problem), std::string::npos) << problem << " in\n" << run.err;
    EXPECT_EQ(run.err.find("KV16A08_Erase.kcs"), std::string::npos) << "a good file is not told";
    EXPECT_NE(run.out.find("dry run: would stop before erase verify save"), std::string::npos) << run.out;

    CliRunResult unknown = Run({ "--dry-run", "--chip", "KV16A8", "erase" });
    EXPECT_EQ(unknown.status, cli::kExitRejected);
    EXPECT_NE(unknown.err.find("did you mean KV16A08?"), std::string::npos) << unknown.err;

    folder.Write(kRecordFileName, FormatRecord(RecordItems { .comPort = 257 }));
    // Called directly because Run would add --port 1, and the port 257 in the record would then
    // never be used.
    CliRunResult outside = RunCommand(cli::RunHeadless, { "--dry-run", "--chip", "KV16A08", "erase" });
    EXPECT_EQ(outside.status, cli::kExitRejected);
    EXPECT_NE(
        outside.err.find("the record's COM port 257 is outside the COM numbers 1 to 255: no port would be opened"),
        std::string::npos)
        << outside.err;
    EXPECT_EQ(sim->LastExchange().code, -1);
}

TEST_F(RunStyleTest, ADryRunReadsEveryFormatWithItsBase)
{
    // The count 07 covers four address bytes, two data bytes and the checksum. The bytes before
    // the checksum add up to 0x184, and the complement of the low byte 0x84 is 0x7B.
    folder.Write("app.s37", "S30708000010AABB7B\n"); // two bytes at 0x08000010
    folder.Write("empty.hex", "no records here\n");
    const std::vector<std::string> open { "--dry-run", "--chip", "KV16A08", "--open", folder.File("app.s37") };
    std::vector<std::string> based = open;
    // With this base the data lands at 0x10, well inside the chip's 16384 bytes. Without it, the
    // run below keeps the address 0x08000010, far above the chip, and must be rejected with the
    // range named.
    based.insert(based.end(), { "--base", "0x08000000", "erase" });
    CliRunResult run = Run(based);
    EXPECT_EQ(run.status, cli::kExitOk) << run.err;
    EXPECT_NE(run.out.find(folder.File("app.s37") + " loads"), std::string::npos) << run.out;

    std::vector<std::string> unbased = open;
    unbased.push_back("erase");
    CliRunResult above = Run(unbased);
    EXPECT_EQ(above.status, cli::kExitRejected);
    EXPECT_NE(above.err.find("0x08000010-0x08000011"), std::string::npos) << above.err;

    CliRunResult empty = Run({ "--dry-run", "--chip", "KV16A08", "--open", folder.File("empty.hex"), "erase" });
    EXPECT_EQ(empty.status, cli::kExitRejected);
    EXPECT_NE(empty.err.find("Cannot load empty.hex: the file holds no data."), std::string::npos) << empty.err;
    EXPECT_EQ(sim->LastExchange().code, -1);
}

TEST(TerminalProgressTiming, TellsElapsedRateAndTimeLeft)
{
    // The rate is bytes over elapsed time, with a kB of 1000 bytes: 33600 bytes in 3 seconds give
    // 11.2 kB/s. The time left scales the elapsed time by the steps to go: 3 seconds for 3 of 10
    // steps leave 7 seconds. At position 0 there is nothing to scale from, so dashes appear
    // instead.
    const struct {
        const char* intent;
        uint64_t elapsedMs;
        uint64_t bytes;
        int position;
        int maximum;
        const char* timing;
    } cases[] = {
        { "three tenths in three seconds", 3000, 33600, 3, 10, "0:03 elapsed, 11.2 kB/s, 0:07 left" },
        { "nothing done yet: no estimate", 0, 0, 0, 10, "0:00 elapsed, 0 B/s, --:-- left" },
        { "a slow line in bytes a second", 2000, 900, 1, 2, "0:02 elapsed, 450 B/s, 0:02 left" },
        { "done", 65000, 65000, 10, 10, "1:05 elapsed, 1.0 kB/s, 0:00 left" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(cli::TerminalProgress::Timing(c.elapsedMs, c.bytes, c.position, c.maximum), c.timing) << c.intent;
}

} // namespace
} // namespace kvw
