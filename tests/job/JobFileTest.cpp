/*
 * Checks the text form of a job in both directions. JobText writes a job and ParseJob must give
 * back an equal one. For the refusals, a good text is spoiled in one place at a time, and the
 * message has to name what is wrong. The spoiling relies on the exact spelling JobText uses, so a
 * change of that spelling shows up here as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "job/JobFile.h"

namespace kvw::job {
namespace {

// A job with every required field set and the optional serial and store left out. The hashes are
// 64 characters long, the length of a SHA-256 in hexadecimal. The operations 1 | 4 | 8 make 13 and
// are written as 'erase,program,verify'.
JobFile SampleJob()
{
    return {
        .name = "Line 3 controller",
        .chip = "KV16A08",
        .image = "controller.hex",
        .imageSha256 = std::string(64, 'a'),
        .at = "0x0100",
        .fill = BufferFill::AllZero,
        .config = 3,
        .autoSet = { .operations = 1 | 4 | 8 },
        .chipFiles = { { "KV16A08.inf", std::string(64, 'b') }, { "KV16A08_Erase.kcs", std::string(64, 'c') } },
        .madeBy = "engineer@bench",
        .madeAt = "2026-12-20T23:10:00.000Z",
    };
}

// The plain job shows that absent optional fields stay absent, and the full one that compare, a
// serial setting and a store survive the trip.
TEST(JobFileTest, ReadsBackWhatItWrites)
{
    JobFile plain = SampleJob();
    JobFile full = SampleJob();
    full.autoSet.compare = true;
    full.fill = BufferFill::DontCare;
    full.serial = production::SerialSetting {
        .address = 0x3FF0, .width = 4, .format = production::SerialFormat::Bcd, .start = 100
    };
    full.store = "postgresql://writer@db/production";
    for (const JobFile& job : { plain, full }) {
        JobResult<JobFile> read = ParseJob(JobText(job));
        ASSERT_TRUE(read.ok()) << read.text() << "\n" << JobText(job);
        EXPECT_EQ(read.value(), job) << JobText(job);
    }
}

TEST(JobFileTest, RefusesWhatIsNoJobAndSaysWhy)
{
    const std::string good = JobText(SampleJob());
    // Removes the first occurrence of the text. If it is not there, the expectation names it
    // first, and then erase throws because npos lies past the end; a case can thus never pass on
    // an unspoiled job.
    auto without = [&good](const std::string& line) {
        std::string text = good;
        size_t at = text.find(line);
        EXPECT_NE(at, std::string::npos) << line;
        return text.erase(at, line.size());
    };
    auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // The last field is a fragment of the expected message. All cases share the kind BadFormat, so
    // only the text shows that a job was refused for the intended reason. The serial case slips a
    // second line in after config, which puts it in the same table.
    const struct {
        const char* intent;
        std::string text;
        const char* said;
    } cases[] = {
        { "not TOML", "chip = \"KV16A08", "line 1" },
        { "no format", without("format = 1"), "no format number" },
        { "a later format", replaced("format = 1", "format = 2"), "format 2" },
        { "no chip", without("chip = 'KV16A08'"), "needs name, chip" },
        { "a fill of no name", replaced("fill = 'zero'", "fill = 'half'"), "[image] needs" },
        { "a step that is none", replaced("auto = 'erase,program,verify'", "auto = 'erase,paint'"), "[run] needs" },
        { "a serial setting that does not read", replaced("config = 3", "config = 3\nserial = 'x'"), "[run] serial" },
        { "no hash of the information file", without("'KV16A08.inf' = '" + std::string(64, 'b') + "'"),
            "names no KV16A08.inf" },
    };
    for (const auto& c : cases) {
        JobResult<JobFile> read = ParseJob(c.text);
        // Fatal, since kind and text of a failure mean nothing for a job that was accepted.
        ASSERT_FALSE(read.ok()) << c.intent;
        EXPECT_EQ(read.kind(), JobFailure::BadFormat) << c.intent;
        EXPECT_NE(read.text().find(c.said), std::string::npos) << c.intent << ": " << read.text();
    }
}

} // namespace
} // namespace kvw::job
