/*
 * Runs several simulated Writers in one headless run and checks that they stay independent: a
 * broken line, a silent device or a blocked terminal must not hold up the others. A test starts
 * RunHeadless with a list of ports and then compares views of the result, such as the lines
 * printed per port, the summary table, the simulators' memory and the rows in the station's
 * database. The Writers run side by side, so their order among each other is open, and the checks
 * group by port or compare sets.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/Commands.h"
#include "document/BufferFile.h"
#include "document/SysDoc.h"
#include "link/WriterCodes.h"
#include "production/RowFields.h"
#include "tests/cli/CliRunFixture.h"
#include "tests/support/GatedBuffer.h"

namespace kvw {
namespace {

using Words = std::vector<std::string>;

constexpr size_t kChipSize = 16 * 1024; // KV16A08

// Four simulated Writers as COM1 to COM4: COM2 hangs up its line in the middle of the program
// (3000 bytes in: past erase and blank check, 5 of 32 blocks), COM3 never answers.
class GangRunTest : public test::CliRunFixture {
protected:
    void SetUp() override
    {
        CliRunFixture::SetUp();
        AddWriter(2, { .closeAfterBytes = 3000 });
        AddWriter(3, { .silent = true });
        AddWriter(4, {});
        std::string image;
        // The byte is 7 * (i % 512) + i / 512, modulo 256, so the 32 blocks of 512 bytes all
        // differ: the first begins with 0, the second with 1. A block left out, doubled or written
        // to the wrong address therefore shows in a comparison.
        for (size_t i = 0; i < kChipSize; ++i)
            image += static_cast<char>((i * 7 + i / 512) & 0xFF);
        folder.Write("image.bin", image);
        imageBytes.assign(image.begin(), image.end());
    }

    // Call it in port order from 2 up without a gap: the tests reach a Writer as others[port - 2],
    // so COM4 is others[2].
    void AddWriter(int port, sim::Faults faults)
    {
        auto writer = std::make_unique<sim::WriterSim>(
            sim::SimConfig { .programFolder = folder.path(), .chipName = "KV16A08", .faults = faults });
        ASSERT_TRUE(writer->Start());
        ASSERT_TRUE(writer->LinkAs(folder.File("ports/COM" + std::to_string(port))));
        others.push_back(std::move(writer));
    }

    test::CliRunResult Run(Words args)
    {
        args.insert(args.begin(), { "--chip", "KV16A08", "--open", folder.File("image.bin") });
        return RunCommand(cli::RunHeadless, args);
    }

    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream stream(text);
        for (std::string line; std::getline(stream, line);)
            lines.push_back(line);
        return lines;
    }

    static Words WordsOf(const std::string& line)
    {
        Words words;
        std::istringstream stream(line);
        for (std::string word; stream >> word;)
            words.push_back(word);
        return words;
    }

    // The summary row of port, as words, with its time ("0.4 s") left out.
    static Words SummaryRow(const std::string& out, const std::string& port)
    {
        for (const std::string& line : Lines(out)) {
            Words words = WordsOf(line);
            // A log line has "COM1:" as its first word, which is not equal to "COM1", so it is not
            // taken for the row.
            if (!words.empty() && words[0] == port && !line.starts_with(port + ": ")) {
                // The time is two words, so the one before "s" goes with it: COM1 3.7 PASS 0.4 s 1
                // 0 PASS becomes COM1 3.7 PASS 1 0 PASS.
                auto seconds = std::find(words.begin(), words.end(), "s");
                if (seconds != words.end())
                    words.erase(seconds - 1, seconds + 1);
                return words;
            }
        }
        // Empty when the port has no row, which is how a test shows that a Writer was not taken.
        return {};
    }

    std::vector<uint8_t> Programmed(const sim::WriterSim& writer) const
    {
        std::vector<uint8_t> memory = writer.Memory();
        memory.resize(imageBytes.size());
        return memory;
    }

    // The 4-byte little-endian number at address 8 of writer's chip.
    static uint64_t StampedNumber(const sim::WriterSim& writer)
    {
        std::vector<uint8_t> memory = writer.Memory();
        // The top byte is widened before its shift; as an int, a byte of 0x80 or more shifted by
        // 24 would reach the sign bit. Bytes 2, 0, 0, 0 give 2.
        return memory[8] | memory[9] << 8 | memory[10] << 16 | uint64_t { memory[11] } << 24;
    }

    std::vector<std::unique_ptr<sim::WriterSim>> others; // COM2, COM3, COM4
    std::vector<uint8_t> imageBytes;
};

TEST_F(GangRunTest, ACutAndASilentWriterFailWithTheirReasonsWhileTheOthersPass)
{
    test::CliRunResult run = Run({ "--port", "1-4", "erase", "blank", "program", "verify" });
    EXPECT_EQ(run.status, cli::kExitFailed) << run.err;

    EXPECT_EQ(Programmed(*sim), imageBytes);
    EXPECT_EQ(Programmed(*others[2]), imageBytes);
    EXPECT_NE(Programmed(*others[0]), imageBytes) << "the cut Writer got only part of the image";

    // Every log line whole behind its port, up to the summary's heading.
    std::vector<std::string> lines = Lines(run.out);
    auto heading
        = std::find_if(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("port "); });
    ASSERT_NE(heading, lines.end()) << run.out;
    // COM3 is missing from the allowed prefixes: it did not connect, so its message goes to err
    // and no line of its own belongs here. A line torn by another Writer's output would lack its
    // prefix and fail.
    for (auto line = lines.begin(); line != heading; ++line)
        EXPECT_TRUE(line->starts_with("COM1: ") || line->starts_with("COM2: ") || line->starts_with("COM4: ")) << *line;
    for (const char* line :
        { "COM1: Program =>PASS", "COM4: Program =>PASS", "COM2: Program =>FAIL", "COM2: Blank Check =>PASS" })
        EXPECT_NE(std::find(lines.begin(), heading, line), heading) << line;
    EXPECT_NE(run.out.find("COM4: Verify =>PASS, Sum: "), std::string::npos);
    EXPECT_NE(run.err.find("COM3: Connect Fail, No Respond."), std::string::npos) << run.err;

    EXPECT_EQ(WordsOf(*heading),
        (Words { "port", "firmware", "erase", "blank", "program", "verify", "time", "passed", "failed", "result" }));
    Words pass { "3.7", "PASS", "PASS", "PASS", "PASS", "1", "0", "PASS" };
    pass.insert(pass.begin(), "COM1");
    EXPECT_EQ(SummaryRow(run.out, "COM1"), pass);
    pass[0] = "COM4";
    EXPECT_EQ(SummaryRow(run.out, "COM4"), pass);
    // The dash under verify shows that a Writer stops at its first failed command. The two counts
    // are of rounds, not commands, so the row has 0 passed and 1 failed although erase and blank
    // passed.
    Words cut { "COM2", "3.7", "PASS", "PASS", "FAIL", "-", "0", "1", "FAIL", "program:" };
    for (const char* word : { "the", "port", "is", "not", "open", "or", "its", "device", "has", "gone" })
        cut.push_back(word);
    // Where the hang-up is seen first decides whether a block address follows.
    Words cutRow = SummaryRow(run.out, "COM2");
    // A block address after the reason is cut off. min keeps a shorter row from being filled up
    // with empty words.
    cutRow.resize(std::min(cutRow.size(), cut.size()));
    EXPECT_EQ(cutRow, cut);
    EXPECT_NE(run.err.find("COM2: reason: the port is not open or its device has gone"), std::string::npos) << run.err;
    EXPECT_EQ(SummaryRow(run.out, "COM3"),
        (Words {
            "COM3", "-", "-", "-", "-", "-", "0", "1", "FAIL", "connect:", "no", "answer", "to", "the", "handshake" }));
    EXPECT_EQ(lines.back(), "2 of 4 Writers did not pass: COM2 COM3");
}

TEST_F(GangRunTest, RoundsCountPassesPerWriterOnNumbersAndDevicePaths)
{
    // compare reads each chip against the one shared image.
    test::CliRunResult run = Run({ "--port", sim->slavePath() + ",4", "--repeat", "3", "erase", "program", "compare" });
    EXPECT_EQ(run.status, cli::kExitOk) << run.err << run.out;
    // The first Writer is COM1 under its device path, and the table names it the way it was given.
    // Three rounds of three commands count as 3 passes.
    EXPECT_EQ(SummaryRow(run.out, sim->slavePath()),
        (Words { sim->slavePath(), "3.7", "PASS", "PASS", "PASS", "3", "0", "PASS" }));
    EXPECT_EQ(SummaryRow(run.out, "COM4"), (Words { "COM4", "3.7", "PASS", "PASS", "PASS", "3", "0", "PASS" }));
    EXPECT_NE(run.out.find("COM4: Compare =>PASS"), std::string::npos);
    EXPECT_EQ(Lines(run.out).back(), "Every Writer passed every command.");
}

TEST_F(GangRunTest, UntilFailStopsAfterTheRoundInWhichAWriterFailed)
{
    test::CliRunResult run = Run({ "--port", "1,3", "--until-fail", "erase" });
    EXPECT_EQ(run.status, cli::kExitFailed);
    // COM3 fails at connecting, yet COM1 still finishes that round and keeps its pass.
    EXPECT_EQ(SummaryRow(run.out, "COM1"), (Words { "COM1", "3.7", "PASS", "1", "0", "PASS" }));
    EXPECT_EQ(SummaryRow(run.out, "COM3"),
        (Words { "COM3", "-", "-", "0", "1", "FAIL", "connect:", "no", "answer", "to", "the", "handshake" }))
        << "one round failed, and no further one ran";
}

// -q: each Writer's start-up banner is left out; a Writer that did not answer is still told.
TEST_F(GangRunTest, QuietLeavesOutTheBannersNotTheFailures)
{
    test::CliRunResult told = Run({ "--port", "1,3", "erase" });
    EXPECT_NE(told.err.find("COM1:      Connect Success"), std::string::npos) << told.err;
    test::CliRunResult quiet = Run({ "-q", "--port", "1,3", "erase" });
    EXPECT_EQ(quiet.status, cli::kExitFailed);
    EXPECT_EQ(quiet.err.find("Connect Success"), std::string::npos) << quiet.err;
    EXPECT_EQ(quiet.err.find("Firmware"), std::string::npos) << quiet.err;
    EXPECT_NE(quiet.err.find("COM3: Connect Fail, No Respond."), std::string::npos) << quiet.err;
    EXPECT_NE(quiet.out.find("COM1: Chip Erase =>PASS"), std::string::npos) << quiet.out;
}

TEST_F(GangRunTest, AllTakesTheWritersThatAnswer)
{
    test::CliRunResult run = Run({ "--port", "all", "erase" });
    // The silent Writer is no failure here: "all" takes the ports that answer, whereas a port
    // listed by name that stays silent fails the run. COM2 passes too, because the search and one
    // erase stay below its 3000 bytes.
    EXPECT_EQ(run.status, cli::kExitOk) << run.err << run.out;
    for (const char* port : { "COM1", "COM2", "COM4" })
        EXPECT_FALSE(SummaryRow(run.out, port).empty()) << port;
    EXPECT_TRUE(SummaryRow(run.out, "COM3").empty()) << "the silent Writer is not taken";
    EXPECT_TRUE(Contains(run.err,
        "kvw7310-cli: looked for Writers on COM1 (" + sim->slavePath() + "), COM2 (" + others[0]->slavePath()
            + "), COM3 (" + others[1]->slavePath() + "), COM4 (" + others[2]->slavePath() + ")"))
        << run.err;
    test::CliRunResult quiet = Run({ "-q", "--port", "all", "erase" });
    EXPECT_FALSE(Contains(quiet.err, "looked for Writers")) << quiet.err;
}

// A terminal that takes nothing: the Writers run their commands and the run writes its record
// before the first line is out; once it takes text again, every line comes, in each Writer's order.
TEST_F(GangRunTest, AnOutputThatTakesNothingHoldsUpNoWriter)
{
    test::GatedBuffer gate;
    std::ostream out(&gate);
    std::ostringstream err;
    cli::CliContext context { [this] { return folder.Folders(); }, out, err };
    int status = -1;
    std::jthread run([&] {
        status = cli::RunHeadless(
            { "--chip", "KV16A08", "--open", folder.File("image.bin"), "--port", "1,4", "erase", "blank" }, context);
    });
    ASSERT_TRUE(gate.WaitForBlockedWrite());
    // The record is written once every Writer has ended.
    for (int tries = 0; tries < 1000 && !folder.Exists(kRecordFileName); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(folder.Exists(kRecordFileName)) << "the run waited for its output";
    EXPECT_EQ(StationRows().size(), 4u) << "both Writers' erase and blank are recorded";
    // The gate must open before the join, or the two threads would wait for each other. status and
    // err belong to the run until join returns.
    gate.Open();
    run.join();
    EXPECT_EQ(status, cli::kExitOk) << err.str();
    for (const char* port : { "COM1", "COM4" }) {
        const std::string output = gate.str();
        size_t erase = output.find(std::string(port) + ": Chip Erase =>PASS");
        size_t blank = output.find(std::string(port) + ": Blank Check =>PASS");
        EXPECT_NE(erase, std::string::npos) << output;
        EXPECT_NE(blank, std::string::npos) << output;
        // Order is required within a port; the lines of the two ports may mix.
        EXPECT_LT(erase, blank) << output;
        EXPECT_FALSE(SummaryRow(output, port).empty()) << port;
    }
}

TEST_F(GangRunTest, WithoutTheBufferNoWriterIsSentAnImage)
{
    BufferFile held;
    ASSERT_EQ(held.Open(folder.File(kBufferFileName)), BufferFile::OpenStatus::Open);
    test::CliRunResult run = RunCommand(cli::RunHeadless, { "--port", "1,4", "program" });
    EXPECT_EQ(run.status, cli::kExitFailed);
    EXPECT_NE(run.err.find("in use by another copy"), std::string::npos) << run.err;
    // Both codes are still -1, where a program that got through would have left kOpProgram.
    EXPECT_EQ(sim->LastExchange().code, -1);
    EXPECT_EQ(others[2]->LastExchange().code, -1);
}

TEST_F(GangRunTest, EachWriterRecordsItsChipsAndStampsANumberOfItsOwn)
{
    // COM1 by its device path; COM2's line is cut in the program, COM3 never answers.
    test::CliRunResult run
        = Run({ "--port", sim->slavePath() + ",2-4", "--serial", "0x8:4:le:1", "erase", "program", "verify" });
    // 0x8:4:le:1 puts the number at address 8 in four little-endian bytes, counting from 1. The
    // run as a whole fails because of COM2 and COM3, although the other two stamp and verify their
    // chips.
    EXPECT_EQ(run.status, cli::kExitFailed) << run.err;

    // Grouped by port, since the rows of different Writers arrive in no fixed order; within a port
    // they follow its commands.
    std::map<std::string, std::vector<production::ProductionRow>> rowsOf;
    for (production::ProductionRow& row : StationRows())
        rowsOf[row.port].push_back(std::move(row));
    ASSERT_EQ(rowsOf.size(), 3u) << "COM3 reached no chip";
    std::set<uint64_t> numbers;
    for (auto [port, writer] : { std::pair { sim->slavePath(), sim.get() }, { "COM4", others[2].get() } }) {
        SCOPED_TRACE(port);
        const std::vector<production::ProductionRow>& rows = rowsOf[port];
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0].operations, (std::vector<production::OperationResult> { { "erase", Verdict::Pass } }));
        EXPECT_EQ(rows[0].serial, std::nullopt);
        ASSERT_TRUE(rows[1].serial);
        EXPECT_EQ(rows[2].serial, rows[1].serial) << "verify checked the number this Writer stamped";
        EXPECT_TRUE(rows[2].passed()) << "the stamped chip's sum was expected";
        // The recorded number is compared with the bytes in the simulator, so a row that tells of
        // a number not on the chip fails.
        EXPECT_EQ(StampedNumber(*writer), *rows[1].serial);
        EXPECT_TRUE(Contains(run.err, port + ": program: serial number " + std::to_string(*rows[1].serial) + "\n"))
            << run.err;
        numbers.insert(*rows[1].serial);
        for (const production::ProductionRow& row : rows) {
            EXPECT_EQ(row.firmwareVersion, "KVW7310  Firmware Version : 3.7");
            EXPECT_EQ(row.fileName, "image.bin");
            EXPECT_EQ(row.chip, "KV16A08");
        }
    }
    const std::vector<production::ProductionRow>& cut = rowsOf["COM2"];
    ASSERT_EQ(cut.size(), 2u) << "erase, and the program that failed; no verify followed";
    EXPECT_FALSE(cut[1].passed());
    ASSERT_TRUE(cut[1].serial);
    EXPECT_TRUE(Contains(
        run.err, "COM2: program: serial number " + std::to_string(*cut[1].serial) + " (void: the chip failed)"))
        << run.err;
    // The number of the failed chip is used up, so it is counted with the others. Which Writer
    // draws which number depends on timing; three numbers put into the set and three members found
    // there mean that none was given out twice.
    numbers.insert(*cut[1].serial);
    EXPECT_EQ(numbers, (std::set<uint64_t> { 1, 2, 3 })) << "one number each, none twice, none skipped";
    // The buffer file must still hold the image's own bytes 56, 63, 70 and 77 there. The Writers
    // share this image, so the number may go just into what is sent to one of them.
    EXPECT_EQ(folder.Read(kBufferFileName).substr(8, 4), std::string(imageBytes.begin() + 8, imageBytes.begin() + 12))
        << "the buffer image holds no number";
}

// A gang stopped while a Writer programs: that chip's row is a cancel, which the report shows
// apart from the yield; the Writer that had finished keeps its pass.
TEST_F(GangRunTest, AStoppedRunIsRecordedAsACancelOutOfTheYield)
{
    sim->SetFaults({ .silentAfter = 2000 }); // COM1 goes quiet in the program, after erase
    std::stop_source stop;
    std::ostringstream out;
    std::ostringstream err;
    cli::CliContext context { [this] { return folder.Folders(); }, out, err, stop.get_token() };
    int status = -1;
    std::thread gang([&] {
        status = cli::RunHeadless(
            { "--chip", "KV16A08", "--open", folder.File("image.bin"), "--port", "1,4", "erase", "program" }, context);
    });
    // After 20 seconds the loop below gives up and the checks fail, instead of the test hanging.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits until COM1 is in its program and COM4 has finished its own. A stop sent earlier could
    // cancel COM4 as well, or catch COM1 in its erase, and the expected rows would not hold.
    // WaitIdle is asked last, once COM4's last code shows the program.
    while ((sim->LastExchange().code != kOpProgram || others[2]->LastExchange().code != kOpProgram
               || !others[2]->WaitIdle())
        && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop.request_stop();
    gang.join();
    EXPECT_EQ(status, cli::kExitInterrupted) << err.str();

    // Joined per port because the rows of the two Writers can mix in the database. "erase:PASS
    // PASS; " is the operation with its own result, then the result of the row.
    std::map<std::string, std::string> results;
    for (const production::ProductionRow& row : StationRows())
        results[row.port] += production::OperationsText(row.operations) + " " + VerdictText(row.result) + "; ";
    EXPECT_EQ(results,
        (std::map<std::string, std::string> { { "COM1", "erase:PASS PASS; program:CANCEL CANCEL; " },
            { "COM4", "erase:PASS PASS; program:PASS PASS; " } }));
    test::CliRunResult report = RunCommand(cli::RunReport, {});
    // One pass for COM4, no failure and one cancel for COM1. The yield is 1 of 1, thus 100.0%;
    // with the cancel counted as a failure it would be 50.0%.
    EXPECT_TRUE(Contains(report.out, "KV16A08  image.bin         1       0          1  100.0%")) << report.out;
}

TEST_F(GangRunTest, WhileNoNumberCanBeHadEachWriterRefusesToProgramAndSaysWhy)
{
    // PostgreSQL's client library takes a host that begins with a slash as a folder of sockets.
    // Nothing listens in this one, so no number can be drawn, and the test needs no network.
    test::CliRunResult run = Run({ "--port", "1,4", "--store",
        "postgresql://kvw@/none?host=" + folder.File("no-server"), "--serial", "0x8:4:le:1", "erase", "program" });
    EXPECT_EQ(run.status, cli::kExitFailed);
    for (const char* port : { "COM1", "COM4" }) {
        SCOPED_TRACE(port);
        const std::string refusal
            = "program refused: no serial number could be had: cannot reach the production server";
        EXPECT_TRUE(Contains(run.err, port + std::string(": ") + refusal)) << run.err;
        Words row = SummaryRow(run.out, port);
        ASSERT_GE(row.size(), 8u) << run.out;
        // The erase passed before the refusal, and the refusal counts as a failed program. The row
        // is compared up to the first word of the reason; the rest is looked for in the whole
        // output below.
        EXPECT_EQ(
            Words(row.begin(), row.begin() + 8), (Words { port, "3.7", "PASS", "FAIL", "0", "1", "FAIL", "program" }));
        EXPECT_TRUE(Contains(run.out, "FAIL  " + refusal)) << run.out;
    }
    std::vector<std::string> lines = Lines(run.out);
    auto heading
        = std::find_if(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("port "); });
    // Heading, two rows and the closing line make 4. A reason printed with its line break would
    // tear a row in two and raise the count.
    EXPECT_EQ(lines.end() - heading, 4) << "the server's reason in two lines, each row in one:\n" << run.out;
    EXPECT_EQ(lines.back(), "2 of 2 Writers did not pass: COM1 COM4");
    EXPECT_EQ(sim->LastExchange().code, kOpErase) << "nothing was programmed";
    EXPECT_EQ(others[2]->LastExchange().code, kOpErase);
    production::SqliteConnection station(folder.File("Production.db"));
    auto waiting = station.Query("SELECT port, operations FROM outbox_rows ORDER BY port");
    ASSERT_TRUE(waiting.ok()) << waiting.text();
    EXPECT_EQ(waiting.value(), (production::SqlTable { { "COM1", "erase:PASS" }, { "COM4", "erase:PASS" } }))
        << "the erases wait for the server; the refused programs left no row";
}

} // namespace
} // namespace kvw
