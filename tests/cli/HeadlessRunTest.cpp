/*
 * Drives cli::RunHeadless against a simulated Writer and checks the exit status, both output
 * streams, the files left behind and what the simulator last took in. The record and buffer files
 * in the fixture's folder outlast a run, so a later run in the same test picks up the chip, file
 * and auto set an earlier one stored. Command results are expected on out, start-up messages and
 * reasons on err, so the stream a text lands in is part of the check. A LastExchange code of -1 is
 * the sign that no operation got to the simulator.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/CliCommand.h"
#include "cli/Commands.h"
#include "document/BufferFile.h"
#include "document/RecordFile.h"
#include "document/SysDoc.h"
#include "tests/cli/CliRunFixture.h"
#include "tests/support/TempFolder.h"

namespace kvw {
namespace {

using test::TempFolder;
namespace fs = std::filesystem;

using RunResult = test::CliRunResult;

// Run suits tests that talk to the simulated Writer on COM1. A test about another port, a device
// path or the recorded port calls RunCommand itself, because the option put in front here would
// take part in the choice.
class HeadlessRunTest : public test::CliRunFixture {
protected:
    RunResult Run(std::vector<std::string> args)
    {
        // The arguments come in by value, so the tables of cases that loops pass in stay
        // unchanged. The port goes in front, leaving the caller's options and commands in their
        // order.
        args.insert(args.begin(), { "--port", "1" });
        return RunCommand(cli::RunHeadless, args);
    }
};

TEST_F(HeadlessRunTest, FullAutoRunProgramsTheChipAndReadsItBack)
{
    // The record puts four bytes at 0x0010. Its checksum is the two's complement of the sum:
    // 04+00+10+00+01+02+03+04 = 1E, which gives E2. A changed byte needs a new checksum.
    folder.Write("demo.hex", ":0400100001020304E2\n:00000001FF\n");
    RunResult run = Run({ "--chip", "KV16A08", "--open", folder.File("demo.hex"), "--auto-set",
        "erase,blank,program,verify,security", "connect", "auto", "read" });
    EXPECT_EQ(run.status, cli::kExitOk) << run.err << run.out;
    EXPECT_TRUE(Contains(run.out, "     Connect Success\nKVW7310 Firmware V3.7\nKVW7310  Firmware Version : 3.7\n"));
    for (const char* line : { "ERASE...\nChip Erase =>PASS\n", "Program =>PASS\n", "Verify =>PASS, Sum: ",
             "Security (All bits are zero) =>PASS\n", "------------ AUTO RUN END", "Read Flash =>PASS\n" })
        EXPECT_TRUE(Contains(run.out, line)) << line;
    // Looks at the simulator's own memory, so the PASS lines are not taken at their word.
    std::vector<uint8_t> memory = sim->Memory();
    EXPECT_EQ(
        std::vector<uint8_t>(memory.begin() + 0x10, memory.begin() + 0x14), (std::vector<uint8_t> { 1, 2, 3, 4 }));

    ParsedRecord record = ParseRecord(folder.Read("Sys_Record.INI"));
    EXPECT_TRUE(record.formatOk);
    EXPECT_EQ(record.items.deviceName, "KV16A08");
    // Five functions were named and each has one bit: 1+2+4+8+16 = 31. The bit for verify alone is
    // 8, as the compare test below shows.
    EXPECT_EQ(record.items.autoFunction, 31);
    // The size runs from address 0 to the end of the data, 0x10 + 4 = 0x14, and not just over the
    // four bytes given.
    EXPECT_EQ(record.items.bufferSize, 0x14u);
}

TEST_F(HeadlessRunTest, FirstWriterCommandConnectsAsStartUpDoes)
{
    RunResult run = Run({ "--chip", "KV16A08", "erase" });
    EXPECT_EQ(run.status, cli::kExitOk) << run.err;
    // Compared whole, so a connect message on this stream would fail the test. Only an explicit
    // connect command prints its result here.
    EXPECT_EQ(run.out, "ERASE...\nChip Erase =>PASS\n");
    EXPECT_TRUE(Contains(run.err, "Connect Success")) << "the start-up message is a prompt";
}

TEST_F(HeadlessRunTest, RejectedInputsStopBeforeAnyCommand)
{
    // The checksum is right (00+00+00+07 gives F9), so it is the record type 07 that gets refused.
    folder.Write("bad.hex", ":00000007F9\n");
    struct Case {
        const char* intent;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        { .intent = "a HEX record the reader refuses",
            .args = { "--open", folder.File("bad.hex"), "program" },
            .message = "Unkonw Intel HEX type!" },
        { .intent = "a file that is not there",
            .args = { "--open", folder.File("gone.bin"), "program" },
            .message = "OPEN gone.bin FILE FAIL!" },
        { .intent = "a chip the catalogue does not list", .args = { "--chip", "NOPE", "program" }, .message = "NOPE" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        RunResult run = Run(c.args);
        EXPECT_EQ(run.status, cli::kExitRejected);
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
        EXPECT_EQ(run.out, "") << "no command ran";
    }
    // One check after the loop serves the three runs, since they share the simulator.
    EXPECT_EQ(sim->LastExchange().code, -1) << "nothing reached the Writer";
}

// A command that could not do its work has to end in kExitFailed even when it printed no FAIL
// line. The second case prints nothing at all on out, so the status and err are all a script has
// to go by.
TEST_F(HeadlessRunTest, CommandsThatDidNotRunFailTheScript)
{
    struct Case {
        const char* intent;
        std::vector<std::string> args;
        const char* out;
        const char* err;
    } cases[] = {
        { .intent = "program without a loaded file",
            .args = { "--chip", "KV16A08", "new", "program" },
            .out = "PROGRAM...\nThe target file isn't opened.\n",
            .err = "no target file" },
        { .intent = "the chip the operations leave alone",
            .args = { "--chip", "TQ60731", "verify" },
            .out = "",
            .err = "skipped" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        RunResult run = Run(c.args);
        EXPECT_EQ(run.status, cli::kExitFailed);
        EXPECT_EQ(run.out, c.out);
        EXPECT_TRUE(Contains(run.err, c.err)) << run.err;
    }
}

// Counts matches by searching again one character past each hit, so overlapping ones count too:
// "aa" is found twice in "aaa". An empty part matches at each position and at the end, giving 3
// for "ab", and the loop still stops.
size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The record of the copy that holds the buffer names a loaded file, so a second copy passes the
// file check: it must still send nothing, since it has no image to send.
TEST_F(HeadlessRunTest, ACopyThatDoesNotHoldTheBufferSendsNothingAndFails)
{
    folder.Write("demo.hex", ":0400100001020304E2\n:00000001FF\n");
    // Here "program" is the value of --auto-set and save is the only command. The run leaves
    // behind a record with a loaded file and an auto set of program, which the auto case below
    // relies on, and sends the Writer nothing, so the -1 checks still hold.
    ASSERT_EQ(Run({ "--chip", "KV16A08", "--open", folder.File("demo.hex"), "--auto-set", "program", "save",
                      folder.File("first.bin") })
                  .status,
        cli::kExitOk);
    // Keeps the buffer file open until the test ends, which makes each later run the second copy.
    // It must come after the run above, which needs the buffer for itself.
    BufferFile holder;
    ASSERT_EQ(holder.Open(folder.File(kBufferFileName)), BufferFile::OpenStatus::Open);
    // Taken once the holder has the file open, so the comparison at the end shows only what the
    // refused runs did to it.
    std::string image = folder.Read(kBufferFileName);

    const char* inUse = "is in use by another copy";
    struct Case {
        const char* intent;
        std::vector<std::string> args;
        const char* out;
    } cases[] = {
        { .intent = "program", .args = { "program" }, .out = "PROGRAM...\nProgram =>FAIL\n" },
        { .intent = "verify", .args = { "verify" }, .out = "VERIFY...\nVerify =>FAIL, Sum: 0 H\n" },
        { .intent = "transfer", .args = { "transfer" }, .out = "TRANSFER...\nTransmit Data =>FAIL, Sum: 0 H\n" },
        { .intent = "read", .args = { "read" }, .out = "Read Flash...\nRead Flash=>FAIL\n" },
        { .intent = "compare", .args = { "compare" }, .out = "COMPARE...\nCompare =>FAIL\n" },
        { .intent = "auto run with program", .args = { "auto" }, .out = "PROGRAM...\nProgram =>FAIL\n" },
        { .intent = "new", .args = { "new" }, .out = "" },
        { .intent = "save", .args = { "save", folder.File("second.bin") }, .out = "" },
        { .intent = "open, then a command", .args = { "--open", folder.File("demo.hex"), "erase" }, .out = "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        RunResult run = Run(c.args);
        EXPECT_EQ(run.status, cli::kExitFailed);
        EXPECT_TRUE(Contains(run.out, c.out)) << run.out;
        EXPECT_EQ(CountOf(run.err, inUse), 2u) << "told at start and again by the command\n" << run.err;
        EXPECT_EQ(sim->LastExchange().code, -1) << "nothing reached the Writer";
    }
    EXPECT_EQ(folder.Read(kBufferFileName), image);
    EXPECT_FALSE(folder.Exists("second.bin"));

    // These three work on the chip alone and need no image. Security comes last, and the locked
    // state shows that it really reached the simulator.
    RunResult erase = Run({ "erase", "blank", "security" });
    EXPECT_EQ(erase.status, cli::kExitOk) << "the chip operations without the buffer still run\n" << erase.err;
    EXPECT_TRUE(sim->Locked());
}

TEST_F(HeadlessRunTest, AnInformationFileWithASizeTheWriterCannotAddressSendsNothing)
{
    // One size below zero, one of zero and one very large: 2097151 * 1024 = 2147482624, which is
    // 1024 short of 2^31 and so still fits a signed 32-bit number. Overflow alone would therefore
    // not catch it.
    for (const char* size : { "-1K", "2097151K", "0K" }) {
        SCOPED_TRACE(size);
        folder.Write("KV16A08.inf", std::string(size) + "\r\nA malformed chip\r\n");
        RunResult run = Run({ "--chip", "KV16A08", "read", "program", "erase" });
        EXPECT_EQ(run.status, cli::kExitFailed);
        EXPECT_TRUE(Contains(run.out, "Read Flash...\nRead Flash=>FAIL\nPROGRAM...\nProgram =>FAIL\n")) << run.out;
        // One message from selecting the chip, one from read and one from program make 3. Erase
        // adds none, and its PASS does not lift the run's failed status.
        EXPECT_EQ(CountOf(run.err, "System can't find device information "), 3u)
            << "told at the selection and by each command\n"
            << run.err;
        EXPECT_TRUE(Contains(run.out, "Chip Erase =>PASS")) << "erase needs no size";
    }
}

TEST_F(HeadlessRunTest, APortThatCannotBeOpenedStopsEveryCommandBeforeItRuns)
{
    // A link whose target does not exist: the port has an entry in the folder, but opening it
    // finds no device.
    fs::create_symlink(folder.File("unplugged"), folder.File("ports/COM2"));
    // The port is tried with and without an explicit connect, since both ways must end in the same
    // status and print no ERASE.
    for (const std::vector<std::string>& commands :
        { std::vector<std::string> { "erase", "blank" }, std::vector<std::string> { "connect", "erase" } }) {
        std::vector<std::string> args = { "--port", "2", "--chip", "KV16A08" };
        args.insert(args.end(), commands.begin(), commands.end());
        RunResult run = RunCommand(cli::RunHeadless, args);
        EXPECT_EQ(run.status, cli::kExitPortUnavailable) << commands.front();
        EXPECT_EQ(run.out.find("ERASE"), std::string::npos) << run.out;
        const std::string told
            = "kvw7310-cli: COM2 (" + folder.File("ports/COM2") + ") could not be opened: no such device";
        EXPECT_NE(run.err.find(told), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("; nothing was sent\n"), std::string::npos) << run.err;
        EXPECT_EQ(ParseRecord(folder.Read(kRecordFileName)).items.comPort, 2) << "the record is still written";
    }
}

// 257 would be COM1 by its low byte, where a Writer answers: the run opens nothing and says why,
// alone and as a gang of the record's one port.
TEST_F(HeadlessRunTest, ARecordedPortOutsideTheComNumbersOpensNoPort)
{
    folder.Write(kRecordFileName, FormatRecord(RecordItems { .comPort = 257 }));
    // No --port here, or the number in the record would not be the one used.
    RunResult single = RunCommand(cli::RunHeadless, { "--chip", "KV16A08", "erase" });
    EXPECT_EQ(single.status, cli::kExitPortUnavailable) << single.err;
    EXPECT_EQ(single.out, "");
    EXPECT_TRUE(Contains(single.err,
        "kvw7310-cli: COM257 (no device for this number) could not be opened: the number is outside the COM "
        "numbers 1 to 255; nothing was sent\n"))
        << single.err;
    EXPECT_EQ(ParseRecord(folder.Read(kRecordFileName)).items.comPort, 257) << "the record keeps its value";

    // With --repeat the port's failure is reported on out as that port's connect result, and the
    // status is kExitFailed instead of kExitPortUnavailable.
    RunResult gang = RunCommand(cli::RunHeadless, { "--chip", "KV16A08", "--repeat", "2", "erase" });
    EXPECT_EQ(gang.status, cli::kExitFailed) << gang.err;
    EXPECT_FALSE(Contains(gang.out, "ERASE")) << gang.out;
    EXPECT_TRUE(Contains(gang.out, "connect: the number is outside the COM numbers 1 to 255")) << gang.out;
    EXPECT_EQ(sim->LastExchange().code, -1) << "COM1's Writer was sent nothing";
}

// A device given by its path is named by it, not by the record's COM number.
TEST_F(HeadlessRunTest, ADevicePathThatCannotBeOpenedIsNamedByItsPath)
{
    const std::string device = folder.File("no-such-tty");
    RunResult run = RunCommand(cli::RunHeadless, { "--port", device, "--chip", "KV16A08", "erase" });
    EXPECT_EQ(run.status, cli::kExitPortUnavailable);
    EXPECT_NE(run.err.find("kvw7310-cli: " + device + " could not be opened: no such device; nothing was sent\n"),
        std::string::npos)
        << run.err;
    // Searches the whole message, path included, so the device name chosen above must not contain
    // "COM" itself.
    EXPECT_EQ(run.err.find("COM"), std::string::npos) << run.err;
}

TEST_F(HeadlessRunTest, EveryFailLineHasItsReasonOnStderr)
{
    sim->SetFaults({ .wrongStatus = 0x00 });
    RunResult run = Run({ "--chip", "KV16A08", "erase", "erase" });
    EXPECT_EQ(run.status, cli::kExitFailed);
    EXPECT_EQ(run.out, "ERASE...\nChip Erase =>FAIL\nERASE...\nChip Erase =>FAIL\n");
    size_t first = run.err.find("reason: ");
    // Has to stop the test here: npos + 1 wraps to 0, and the next search would start over from
    // the beginning.
    ASSERT_NE(first, std::string::npos) << run.err;
    EXPECT_NE(run.err.find("reason: ", first + 1), std::string::npos) << "one for each FAIL line:\n" << run.err;
}

TEST_F(HeadlessRunTest, ASilentWriterStopsTheRunBeforeAnyOperation)
{
    folder.Write(kRecordFileName, FormatRecord(RecordItems {}));
    sim->SetFaults({ .silent = true });
    RunResult run = Run({ "--chip", "KV16A08", "erase", "blank" });
    EXPECT_EQ(run.status, cli::kExitNoWriter);
    EXPECT_EQ(run.out, "") << "no operation ran";
    EXPECT_EQ(run.err,
        "[Writer] Connect Fail, No Respond.\n"
        "kvw7310-cli: no accepted answer from the Writer on COM1; nothing more was sent\n");
    EXPECT_EQ(sim->LastExchange().code, -1) << "nothing got past the version request";
    EXPECT_NE(folder.Read(kRecordFileName).find("KV16A08"), std::string::npos) << "the record is still written";

    // The same silence gives another status when connect is the command itself: the failure is
    // then its result, printed on out, and not a start-up failure that ends the run with
    // kExitNoWriter.
    RunResult connect = Run({ "connect" });
    EXPECT_EQ(connect.status, cli::kExitFailed) << "the connect command's own verdict";
    EXPECT_EQ(connect.out, "Connect Fail, No Respond.\nWriter Firmware Version unknow\n");
    EXPECT_EQ(connect.err, "") << "the verdict is printed once, as the command's result";
}

TEST_F(HeadlessRunTest, CompareListsTheDifferencesAndPrintsItsReasonOnStderr)
{
    folder.Write("demo.hex", ":0400100001020304E2\n:00000001FF\n");
    RunResult programmed
        = Run({ "--chip", "KV16A08", "--open", folder.File("demo.hex"), "erase", "program", "compare" });
    EXPECT_EQ(programmed.status, cli::kExitOk) << programmed.err;
    EXPECT_TRUE(Contains(programmed.out, "COMPARE...\nCompare =>PASS\n")) << programmed.out;
    EXPECT_FALSE(Contains(programmed.err, "reason:"));

    std::vector<uint8_t> memory = sim->Memory();
    // The file put 01 02 03 04 at 0x10 to 0x13, so 0x12 holds 03. Changing this one byte gives
    // exactly one difference, "buffer 03, chip 33".
    memory[0x12] = 0x33;
    sim->SetMemory(memory);
    // Names neither chip nor file: both come from what the first run left in the folder.
    RunResult differs = Run({ "compare" });
    EXPECT_EQ(differs.status, cli::kExitFailed);
    EXPECT_EQ(differs.out, "COMPARE...\nCompare =>FAIL\n1 byte differs:\n0x00012: buffer 03, chip 33\n");
    EXPECT_TRUE(Contains(differs.err, "reason: 1 byte differs, the first at 0x12\n")) << differs.err;
}

TEST_F(HeadlessRunTest, AutoSetCompareIsKeptBesideTheRecord)
{
    RunResult on = Run({ "--chip", "KV16A08", "--auto-set", "verify,compare", "new" });
    EXPECT_EQ(on.status, cli::kExitOk) << on.err;
    EXPECT_EQ(folder.Read("Sys_Settings.INI"), "Auto Compare=1\n");
    ParsedRecord record = ParseRecord(folder.Read("Sys_Record.INI"));
    EXPECT_TRUE(record.formatOk);
    EXPECT_EQ(record.items.autoFunction, 8) << "compare is no bit of the set";
    EXPECT_EQ(record.items.autoContent, "Verify Sum\n");

    // A new --auto-set replaces the old one, so leaving compare out turns it off, and the setting
    // is written as 0 instead of being dropped.
    RunResult off = Run({ "--auto-set", "verify", "new" });
    EXPECT_EQ(off.status, cli::kExitOk) << off.err;
    EXPECT_EQ(folder.Read("Sys_Settings.INI"), "Auto Compare=0\n");
}

TEST_F(HeadlessRunTest, BadArgumentsGiveTheUsage)
{
    // Run puts a valid --port 1 in front, so "x" must be refused even as a second port. In the
    // last case "comp" is not taken as short for compare, and the valid verify beside it does not
    // save the list.
    for (std::vector<std::string> args :
        std::vector<std::vector<std::string>> { { "erase", "--at", "100" }, { "--fill", "zero" }, { "frobnicate" },
            { "--port", "x", "erase" }, { "save" }, { "--auto-set", "verify,comp", "auto" } }) {
        RunResult run = Run(args);
        EXPECT_EQ(run.status, cli::kExitUsage);
        EXPECT_TRUE(Contains(run.err, "usage")) << run.err;
    }
}

} // namespace
} // namespace kvw
