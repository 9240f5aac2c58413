/*
 * Runs the job commands keygen, create, sign, check and run inside the test process against two
 * simulated Writers, and checks what they report, program and record. SetUp makes the job
 * line.kvwjob in a temporary folder in the order the commands need: image, keys, create, then
 * sign, whose signature lies beside the job as line.kvwjob.sig. The tests run that job through
 * Job, or spoil one of its files first. The Writers' transcripts then tell whether a byte was
 * sent, and Production.db whether a run was recorded.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "job/Sha256.h"
#include "tests/cli/CliRunFixture.h"

namespace kvw {
namespace {

using Words = std::vector<std::string>;

// Two simulated Writers as COM1 and COM2, each keeping a transcript of every byte it got, and a
// job of the sample chip made, signed and trusted in the folder.
class JobCliTest : public test::CliRunFixture {
protected:
    void SetUp() override
    {
        // The base fixture sets up the folder and a Writer of its own. That Writer has to go
        // before the loop links this class's two, the first of them as ports/COM1.
        CliRunFixture::SetUp();
        sim.reset();
        for (int port : { 1, 2 }) {
            const std::string transcript = folder.File("COM" + std::to_string(port) + ".transcript");
            auto writer = std::make_unique<sim::WriterSim>(
                sim::SimConfig { .programFolder = folder.path(), .chipName = "KV16A08", .transcriptPath = transcript });
            // A failed ASSERT leaves SetUp at once and the test body is skipped, so no test runs
            // with only one Writer.
            ASSERT_TRUE(writer->Start());
            ASSERT_TRUE(writer->LinkAs(folder.File("ports/COM" + std::to_string(port))));
            writers.push_back(std::move(writer));
            transcripts.push_back(transcript);
        }
        // The i / 256 term shifts each 256-byte block by one: byte 0 is 0, while byte 256 is 1792
        // + 1 = 1793, cut to 1. Without it all 16 blocks would be equal, and data written to the
        // wrong block would still compare equal.
        for (size_t i = 0; i < 4096; ++i)
            image += static_cast<char>(i * 7 + i / 256);
        folder.Write("image.bin", image);
        ASSERT_EQ(Job({ "keygen", key }).status, cli::kExitOk);
        ASSERT_EQ(Job({ "keygen", otherKey }).status, cli::kExitOk);
        // The serial number goes in at 0x0FF0, so what a Writer holds differs from the image only
        // within the last 16 of its 4096 bytes.
        ASSERT_EQ(Job({ "create", job, "--chip", "KV16A08", "--open", folder.File("image.bin"), "--auto-set",
                          "erase,blank,program,verify", "--serial", "0x0FF0:4:bcd:100" })
                      .status,
            cli::kExitOk);
        // Signing comes last because the signature covers the job file's bytes; a change to the
        // file after this breaks it.
        ASSERT_EQ(Job({ "sign", job, "--key", key }).status, cli::kExitOk);
    }

    // kvw7310-cli job ARGS, its words read as the command line reads them.
    test::CliRunResult Job(Words args)
    {
        args.insert(args.begin(), "job");
        const std::string_view names[] = { "job" };
        auto line = cli::ReadCommandLine(args, names);
        // Job returns a value, so ASSERT, which returns nothing, cannot be used here. If the words
        // were refused, the std::get below throws and ends the test.
        EXPECT_TRUE(std::holds_alternative<cli::CommandLine>(line));
        return RunCommand(cli::RunJob, std::get<cli::CommandLine>(line).args);
    }

    // Nothing came to either Writer.
    bool NothingSent() const
    {
        // file_size throws for a file that does not exist, so this counts on each Writer creating
        // its transcript at the start. The transcripts cover the whole test, not just the last
        // command.
        for (const std::string& transcript : transcripts) {
            if (std::filesystem::file_size(transcript) != 0)
                return false;
        }
        return true;
    }

    void Append(const std::string& name, const std::string& text) { folder.Write(name, folder.Read(name) + text); }

    // These go before the base fixture's folder does, so the Writers are gone by the time their
    // links and transcripts are removed.
    std::vector<std::unique_ptr<sim::WriterSim>> writers;
    std::vector<std::string> transcripts;
    std::string image;
    // The name without its extension, "line", is what the production rows give as the job's name.
    std::string job = folder.File("line.kvwjob");
    std::string key = folder.File("engineer");
    std::string otherKey = folder.File("someone");
};

TEST_F(JobCliTest, TheSignedJobChecksAndRunsOnEveryWriter)
{
    test::CliRunResult checked = Job({ "check", job, "--trust", key + ".pub" });
    EXPECT_EQ(checked.status, cli::kExitOk) << checked.err;
    EXPECT_TRUE(Contains(checked.out, "chip        KV16A08")) << checked.out;
    EXPECT_TRUE(Contains(checked.out, "auto        erase,blank,program,verify")) << checked.out;
    EXPECT_TRUE(Contains(checked.out, ", verified")) << checked.out;
    // Without a trusted key the check still succeeds: it names the signing key and puts a warning
    // on stderr.
    test::CliRunResult unchecked = Job({ "check", job });
    EXPECT_EQ(unchecked.status, cli::kExitOk) << unchecked.err;
    EXPECT_TRUE(Contains(unchecked.out, "signed by key ")) << unchecked.out;
    EXPECT_TRUE(Contains(unchecked.err, "the signature was not checked")) << unchecked.err;
    // The minisign program has to be on the path. It reads our job, signature and public key by
    // itself, so a format that only our own code understands would fail here.
    EXPECT_EQ(std::system(("minisign -qVm " + job + " -x " + job + ".sig -p " + key + ".pub").c_str()), 0)
        << "minisign verifies our signature";

    test::CliRunResult run = Job({ "run", job, "--port", "1,2", "--trust", key + ".pub" });
    ASSERT_EQ(run.status, cli::kExitOk) << run.out << run.err;
    EXPECT_FALSE(NothingSent());
    // Only the first 0xFF0 = 4080 bytes are compared, since the serial number lies beyond them.
    // The cast is needed because char may be signed: 0x80 would read as -128 and never equal 128.
    for (const auto& writer : writers) {
        std::vector<uint8_t> memory = writer->Memory();
        EXPECT_TRUE(std::equal(image.begin(), image.begin() + 0xFF0, memory.begin(),
            [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }));
    }
    std::vector<production::ProductionRow> rows = StationRows();
    ASSERT_EQ(rows.size(), 2u);
    std::map<std::string, uint64_t> serials;
    // The image hash is that of the file as loaded, without the serial number, so both rows carry
    // the same origin although their chips differ.
    const production::RowOrigin origin { "line", job::Sha256Hex(folder.Read("line.kvwjob")), job::Sha256Hex(image) };
    for (const auto& row : rows) {
        EXPECT_TRUE(row.passed());
        EXPECT_EQ(row.chip, "KV16A08");
        EXPECT_EQ(row.origin, origin);
        // Keyed by port, so two entries mean one row from each Writer and not two from the same
        // one.
        serials[row.port] = row.serial.value_or(0);
    }
    EXPECT_EQ(serials.size(), 2u);
}

TEST_F(JobCliTest, ARunWithoutAJobNamesTheImageItLoadedByItsHash)
{
    // The first round leaves one row and the second two, one for each port; the erase further down
    // brings the fourth.
    for (const Words& ports : { Words { "--port", "1" }, Words { "--port", "1,2" } }) {
        Words run { "--chip", "KV16A08", "--open", folder.File("image.bin"), "program" };
        run.insert(run.begin(), ports.begin(), ports.end());
        ASSERT_EQ(RunCommand(cli::RunHeadless, run).status, cli::kExitOk) << ports[1];
    }
    ASSERT_EQ(RunCommand(cli::RunHeadless, { "--port", "1", "new", "erase" }).status, cli::kExitOk);
    std::vector<production::ProductionRow> rows = StationRows();
    ASSERT_EQ(rows.size(), 4u) << "one, two, then an erase with the buffer emptied";
    // The fields not named here stay at their defaults, so this also checks that no job is
    // recorded.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(rows[i].origin, (production::RowOrigin { .imageSha256 = job::Sha256Hex(image) })) << i;
    EXPECT_EQ(rows[3].origin, production::RowOrigin {}) << "a run that loaded no image names none";
}

TEST_F(JobCliTest, AJobSignedByMinisignRuns)
{
    const std::string theirs = folder.File("theirs");
    ASSERT_EQ(std::system(("minisign -G -W -p " + theirs + ".pub -s " + theirs + " >/dev/null").c_str()), 0);
    // This writes over the signature SetUp made, so the job now holds only under the new key. The
    // key was made with -W, without a password, or minisign would stop to ask for one.
    ASSERT_EQ(std::system(("minisign -S -s " + theirs + " -m " + job + " -x " + job + ".sig >/dev/null").c_str()), 0);
    test::CliRunResult run = Job({ "run", job, "--port", "1", "--trust", theirs + ".pub" });
    EXPECT_EQ(run.status, cli::kExitOk) << run.out << run.err;
}

// Each way a job stops matching, or its signature stops holding: job check names it, and job run
// refuses before a byte reaches a Writer.
TEST_F(JobCliTest, WhatNoLongerMatchesIsRefusedBeforeAnyPortOpens)
{
    const std::string trusted = key + ".pub";
    // Each case spoils one thing in change, adds the words of trust to both commands and expects
    // said in the message of each.
    const struct {
        const char* intent;
        std::function<void()> change;
        Words trust;
        const char* said;
    } cases[] = {
        { "an image byte changed",
            [&] {
                // Byte 10 is 70 = 0x46 and becomes 0x06. The length stays the same, so only a look
                // at the content can notice it.
                std::string changed = image;
                changed[10] ^= 0x40;
                folder.Write("image.bin", changed);
            },
            { "--trust", trusted }, "the image" },
        { "a command file changed", [&] { Append("KV16A08_Program.kcs", " "); }, { "--trust", trusted },
            "the command file" },
        { "the information file changed", [&] { Append("KV16A08.inf", "\n"); }, { "--trust", trusted },
            "the information file" },
        { "a job line changed",
            [&] {
                std::string text = folder.Read("line.kvwjob");
                // Both texts are 10 characters long. If the job had no such line, find would give
                // npos and replace would throw, so the case cannot go by unchanged.
                text.replace(text.find("config = 0"), 10, "config = 7");
                folder.Write("line.kvwjob", text);
            },
            { "--trust", trusted }, "changed after signing" },
        { "unsigned, a key trusted", [&] { std::filesystem::remove(job + ".sig"); }, { "--trust", trusted },
            "is not signed" },
        { "unsigned, Production.ini trusts a key",
            [&] {
                std::filesystem::remove(job + ".sig");
                // No --trust is given in this case, so the demand for a signature comes from the
                // settings file alone.
                folder.Write("Production.ini", "TrustedJobKey=" + trusted + "\n");
            },
            {}, "is not signed" },
        { "another key's signature",
            [&] {
                // A failed ASSERT in here leaves only the lambda; the loop goes on and its own
                // checks run.
                ASSERT_EQ(Job({ "sign", job, "--key", otherKey }).status, 0);
            },
            { "--trust", trusted }, "not by the trusted key" },
        { "a trusted key that does not read", [] {}, { "--trust", folder.File("nowhere.pub") }, "the trusted key" },
    };
    // The signature is kept too, since some cases remove or replace it.
    const std::vector<std::string> kept { "image.bin", "KV16A08_Program.kcs", "KV16A08.inf", "line.kvwjob",
        "line.kvwjob.sig" };
    std::map<std::string, std::string> originals;
    for (const std::string& name : kept)
        originals[name] = folder.Read(name);
    for (const auto& c : cases) {
        c.change();
        Words check { "check", job };
        check.insert(check.end(), c.trust.begin(), c.trust.end());
        test::CliRunResult checked = Job(check);
        EXPECT_EQ(checked.status, cli::kExitRejected) << c.intent;
        EXPECT_TRUE(Contains(checked.err, c.said)) << c.intent << ": " << checked.err;
        Words run { "run", job, "--port", "1,2" };
        run.insert(run.end(), c.trust.begin(), c.trust.end());
        test::CliRunResult refused = Job(run);
        EXPECT_EQ(refused.status, cli::kExitRejected) << c.intent << ": " << refused.out << refused.err;
        EXPECT_TRUE(Contains(refused.err, c.said)) << c.intent << ": " << refused.err;
        EXPECT_TRUE(Contains(refused.err, "no port was opened")) << c.intent;
        EXPECT_TRUE(NothingSent()) << c.intent;
        // A refused run leaves no row either: the database is not even created.
        EXPECT_FALSE(folder.Exists("Production.db")) << c.intent;
        // Every kept file is written back, whichever one the case changed, so that each case
        // starts from the intact signed job.
        for (const auto& [name, bytes] : originals)
            folder.Write(name, bytes);
        // This file is not among the kept ones and would hand its trusted key on to the next case.
        // Removing it is harmless where it was never made.
        std::filesystem::remove(folder.File("Production.ini"));
    }
}

TEST_F(JobCliTest, AnOptionThatWouldChangeTheJobIsAUsageErrorNamingIt)
{
    const Words changing[] = { { "--chip", "KV96C20" }, { "--open", "other.bin" }, { "--at", "0x10" },
        { "--fill", "zero" }, { "--config", "1" }, { "--auto-set", "erase" }, { "--serial", "0x10:4:bcd:1" } };
    // The job is intact, signed and trusted, so the added option is the only ground for refusal.
    for (const Words& option : changing) {
        Words run { "run", job, "--port", "1", "--trust", key + ".pub" };
        run.insert(run.end(), option.begin(), option.end());
        test::CliRunResult refused = Job(run);
        EXPECT_EQ(refused.status, cli::kExitUsage) << option[0];
        EXPECT_TRUE(Contains(refused.err, option[0] + " would change the job")) << refused.err;
    }
    EXPECT_TRUE(NothingSent());
}

TEST_F(JobCliTest, CreateWritesNoJobForAnUnknownChipOrAnImageThatDoesNotLoad)
{
    folder.Write("bad.hex", ":zz\n");
    // Each case has one fault only: an unknown chip with a good image, then a known chip with an
    // image that is not valid hex.
    const Words cases[] = { { "--chip", "KV99Z99", "--open", folder.File("image.bin") },
        { "--chip", "KV16A08", "--open", folder.File("bad.hex") } };
    for (const Words& args : cases) {
        Words create { "create", folder.File("new.kvwjob"), "--auto-set", "program" };
        create.insert(create.end(), args.begin(), args.end());
        test::CliRunResult refused = Job(create);
        EXPECT_EQ(refused.status, cli::kExitRejected) << args[1] << args[3] << refused.err;
        EXPECT_TRUE(Contains(refused.err, "no job written")) << refused.err;
        // Both cases use the same file name, so a job left by the first would show up in the
        // second as well.
        EXPECT_FALSE(folder.Exists("new.kvwjob"));
    }
}

} // namespace
} // namespace kvw
