/*
 * Exercises a job from its making to its check. A test lays out a temporary folder with the sample
 * chip data and an image, has MakeJob write a job file and a copy of the image into jobs/,
 * disturbs something, and asks CheckJob what it finds. A changed file does not make CheckJob fail:
 * the call succeeds, and the findings inside its value tell what is wrong. The last test settles
 * which trusted key applies, since the same job can pass or be refused depending on that key.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "job/JobCheck.h"
#include "job/JobMaking.h"
#include "job/JobSigning.h"
#include "job/SigningKeys.h"
#include "job/StationCheck.h"
#include "tests/support/RecordingPrompts.h"
#include "tests/support/TempFolder.h"

namespace kvw::job {
namespace {

// A job of the sample chip made in jobs/ from an image that lies elsewhere.
class JobCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.CopySampleData();
        // The pattern is i * 13 cut to a byte. As 13 is odd, 256 neighbouring bytes hold 256
        // different values, so a copy that is shifted or cut short would not compare equal. Byte
        // 100, for instance, is 1300 mod 256 = 20.
        std::string image(4096, '\0');
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = static_cast<char>(i * 13);
        folder.Write("image.bin", image);
        std::filesystem::create_directory(folder.File("jobs"));
    }

    // Hands back the whole result rather than asserting success, so that tests of refusals can
    // look at the failure kind. The image is named in the root of the folder while the job goes to
    // jobs/, which makes the copied image a separate file.
    JobResult<JobFile> Make(const std::string& chip, const std::string& image)
    {
        JobRequest request { .jobPath = jobPath,
            .chip = chip,
            .open = { .path = folder.File(image) },
            .autoSet = { .operations = 1 | 4 | 8 } };
        return MakeJob(request, folder.Folders(), prompts);
    }

    // ASSERT_TRUE needs a function that returns void, so a failure here is only recorded and
    // value() is still called.
    KeyPair NewPair()
    {
        JobResult<KeyPair> pair = MakeKeyPair();
        EXPECT_TRUE(pair.ok());
        return pair.value();
    }

    // Must stay above jobPath, whose initializer calls folder.File: members are built in the order
    // of their declaration.
    test::TempFolder folder;
    test::RecordingPrompts prompts;
    std::string jobPath = folder.File("jobs/line.kvwjob");
};

TEST_F(JobCheckTest, MakesTheJobBesideACopyOfItsImage)
{
    // Asked for in lower case on purpose: the job must hold the catalogue's spelling, not the
    // caller's.
    JobResult<JobFile> job = Make("kv16a08", "image.bin");
    ASSERT_TRUE(job.ok()) << job.text();
    EXPECT_EQ(job.value().name, "line") << "the job file's stem";
    EXPECT_EQ(job.value().chip, "KV16A08") << "as the catalogue spells it";
    EXPECT_EQ(job.value().image, "image.bin");
    EXPECT_EQ(folder.Read("jobs/image.bin"), folder.Read("image.bin"));
    std::vector<std::string> names;
    for (const ChipFileHash& file : job.value().chipFiles)
        names.push_back(file.name);
    // The comparison covers the order too. The names stand in byte order, where '.' (0x2E) comes
    // before '_' (0x5F), so the information file leads the command files.
    EXPECT_EQ(names,
        (std::vector<std::string> { "KV16A08.inf", "KV16A08_Blank.kcs", "KV16A08_Erase.kcs", "KV16A08_Lock.kcs",
            "KV16A08_Program.kcs", "KV16A08_ReadAll.kcs", "KV16A08_Transfer.kcs", "KV16A08_Verify.kcs" }));
    // What was returned and what lies on disk must be the same job, so the file is parsed again
    // and compared field by field through operator==.
    JobResult<JobFile> read = ParseJob(folder.Read("jobs/line.kvwjob"));
    ASSERT_TRUE(read.ok()) << read.text();
    EXPECT_EQ(read.value(), job.value());
}

TEST_F(JobCheckTest, WritesNoJobForAChipNotInTheCatalogueOrAnImageThatDoesNotLoad)
{
    // The record announces data, but "zz" are no hexadecimal digits, so the file exists and still
    // cannot be loaded. The missing.bin case below covers the file that is not there.
    folder.Write("bad.hex", ":10000000zz\n");
    const struct {
        const char* chip;
        const char* image;
        JobFailure kind;
    } cases[] = {
        { "KV99Z99", "image.bin", JobFailure::UnknownChip },
        { "KV16A08", "bad.hex", JobFailure::ImageRefused },
        { "KV16A08", "missing.bin", JobFailure::ImageRefused },
    };
    for (const auto& c : cases) {
        JobResult<JobFile> job = Make(c.chip, c.image);
        EXPECT_EQ(job.kind(), c.kind) << c.chip << " " << c.image << ": " << job.text();
        // A refusal must come before anything is written under the job's name. The cases share one
        // folder, so a job left behind by one of them would also show up in those that follow.
        EXPECT_FALSE(folder.Exists("jobs/line.kvwjob")) << c.chip << " " << c.image;
    }
}

// Each change to what a job names, and each state of its signature, against what the check finds.
TEST_F(JobCheckTest, FindsEveryFileThatChangedAndEverySignatureThatDoesNotHold)
{
    const KeyPair signer = NewPair();
    const KeyPair other = NewPair();
    // The name is captured by value because the returned function runs long after append has
    // returned. One "x" at the end changes the file's hash whatever the file held before.
    auto append = [](const char* name) { return [name](test::TempFolder& f) { f.Write(name, f.Read(name) + "x"); }; };
    // The returned function keeps a reference to the pair, so signer and other have to outlive the
    // table. The ASSERT inside leaves only this lambda, not the test that calls it.
    auto sign = [](const KeyPair& pair) {
        return [&pair](const std::string& path) { ASSERT_TRUE(SignJob(path, pair.secretKey).ok()); };
    };
    auto nothing = [](test::TempFolder&) {};
    // A null signing leaves the job unsigned, and trusted is the key the check is told to trust,
    // if there is one. The state and the findings are listed separately because they vary on their
    // own: a signature nobody can check yields no finding, while a verified one can stand beside
    // mismatches.
    const struct {
        const char* intent;
        std::function<void(const std::string&)> signing;
        std::function<void(test::TempFolder&)> change;
        std::optional<PublicKey> trusted;
        SignatureState state;
        std::vector<JobFailure> found;
    } cases[] = {
        { "unsigned, nobody trusted", nullptr, nothing, std::nullopt, SignatureState::Unsigned, {} },
        { "an image byte changed", nullptr,
            [](test::TempFolder& f) {
                std::string image = f.Read("jobs/image.bin");
                // Flips the lowest bit, turning 20 into 21. The length stays the same, so a check
                // of the size alone would miss it.
                image[100] ^= 1;
                f.Write("jobs/image.bin", image);
            },
            std::nullopt, SignatureState::Unsigned, { JobFailure::Mismatch } },
        { "the image gone", nullptr, [](test::TempFolder& f) { std::filesystem::remove(f.File("jobs/image.bin")); },
            std::nullopt, SignatureState::Unsigned, { JobFailure::Mismatch } },
        { "a command file changed", nullptr, append("KV16A08_Program.kcs"), std::nullopt, SignatureState::Unsigned,
            { JobFailure::Mismatch } },
        { "the information file changed", nullptr, append("KV16A08.inf"), std::nullopt, SignatureState::Unsigned,
            { JobFailure::Mismatch } },
        { "signed and trusted", sign(signer), nothing, signer.publicKey, SignatureState::Verified, {} },
        { "signed, nobody trusted", sign(signer), nothing, std::nullopt, SignatureState::NotChecked, {} },
        { "signed, then a job line changed", sign(signer),
            [](test::TempFolder& f) {
                std::string job = f.Read("jobs/line.kvwjob");
                // Both texts have 10 characters, and the result is still a well-formed job. The
                // check therefore gets past parsing and has to refuse the job for its signature.
                job.replace(job.find("config = 0"), 10, "config = 1");
                f.Write("jobs/line.kvwjob", job);
            },
            signer.publicKey, SignatureState::Refused, { JobFailure::BadSignature } },
        { "unsigned, a key trusted", nullptr, nothing, signer.publicKey, SignatureState::Unsigned,
            { JobFailure::Unsigned } },
        { "another key's signature", sign(other), nothing, signer.publicKey, SignatureState::Refused,
            { JobFailure::OtherKey } },
        { "signed, the image and a command file changed", sign(signer),
            [&append](test::TempFolder& f) {
                // The signature covers the job file, which is untouched here, so it still
                // verifies. The changed files are caught by the hashes the job holds, one finding
                // for each.
                append("jobs/image.bin")(f);
                append("KV16A08_Erase.kcs")(f);
            },
            signer.publicKey, SignatureState::Verified, { JobFailure::Mismatch, JobFailure::Mismatch } },
    };
    for (const auto& c : cases) {
        // Every case gets a folder of its own, because the changes are never undone and would
        // otherwise reach the next case.
        test::TempFolder f;
        f.CopySampleData();
        f.Write("image.bin", folder.Read("image.bin"));
        std::filesystem::create_directory(f.File("jobs"));
        ASSERT_TRUE(MakeJob(
            { .jobPath = f.File("jobs/line.kvwjob"), .chip = "KV16A08", .open = { .path = f.File("image.bin") } },
            f.Folders(), prompts)
                        .ok());
        // Signing has to come before the change: the table describes what happens to a job after
        // it was signed. An empty std::function tests false, which leaves out this step.
        if (c.signing)
            c.signing(f.File("jobs/line.kvwjob"));
        c.change(f);
        JobResult<CheckedJob> checked = CheckJob(f.File("jobs/line.kvwjob"), f.Folders(), c.trusted);
        // Findings are not a failure of the call. Even the cases with a missing image or a bad
        // signature must come back with a value here.
        ASSERT_TRUE(checked.ok()) << c.intent << ": " << checked.text();
        std::vector<JobFailure> found;
        for (const JobFinding& finding : checked.value().findings)
            found.push_back(finding.kind);
        // Compares number and order as well as kind, so two changed files must give two entries
        // and not one.
        EXPECT_EQ(found, c.found) << c.intent;
        EXPECT_EQ(checked.value().signature.state, c.state) << c.intent;
        // The job's own ok() has to agree with the findings: true exactly when there are none,
        // which includes a signed job checked without a trusted key.
        EXPECT_EQ(checked.value().ok(), c.found.empty()) << c.intent;
        // The key id is expected even when the signature is refused or not checked, so a user can
        // be told which key signed.
        if (c.signing) {
            EXPECT_FALSE(checked.value().signature.keyId.empty()) << c.intent << ": the signer is told";
        }
    }
}

// The reverse of a changed file: the job's hashes still fit what they name, but the chip now has a
// command file the job never listed. Comparing the listed files alone would not notice it.
TEST_F(JobCheckTest, ACommandFileThatCameAfterTheJobIsFound)
{
    const std::string lock = folder.Read("KV16A08_Lock.kcs");
    // Taken away before the job is made, so that the job's list lacks it, and put back unchanged
    // afterwards. Its arrival is then the one difference.
    std::filesystem::remove(folder.File("KV16A08_Lock.kcs"));
    ASSERT_TRUE(Make("KV16A08", "image.bin").ok());
    folder.Write("KV16A08_Lock.kcs", lock);
    JobResult<CheckedJob> checked = CheckJob(jobPath, folder.Folders(), std::nullopt);
    ASSERT_TRUE(checked.ok()) << checked.text();
    // Fatal on a wrong count, because the lines below read element 0.
    ASSERT_EQ(checked.value().findings.size(), 1u);
    EXPECT_EQ(checked.value().findings[0].kind, JobFailure::Mismatch);
    EXPECT_NE(checked.value().findings[0].text.find("KV16A08_Lock.kcs"), std::string::npos);
}

TEST_F(JobCheckTest, ATrustedKeyThatDoesNotReadIsAFailureNotAnUnsignedStation)
{
    // Names a key file that does not exist. If this came back as "no key", a station with a
    // mistyped path would accept unsigned jobs.
    folder.Write("Production.ini", "TrustedJobKey=" + folder.File("nowhere.pub") + "\n");
    EXPECT_EQ(TrustedKey(std::nullopt, folder.path()).kind(), JobFailure::CannotRead);
    const KeyPair pair = NewPair();
    ASSERT_TRUE(WriteKeyPair(folder.File("line"), pair).ok());
    // Production.ini still names the missing key at this point, so success here shows that the
    // path given directly is taken first.
    JobResult<std::optional<PublicKey>> named = TrustedKey(folder.File("line.pub"), folder.path());
    ASSERT_TRUE(named.ok()) << named.text();
    EXPECT_EQ(named.value(), pair.publicKey) << "--trust wins over Production.ini";
    folder.Write("Production.ini", "TrustedJobKey=" + folder.File("line.pub") + "\n");
    EXPECT_EQ(TrustedKey(std::nullopt, folder.path()).value(), pair.publicKey);
    std::filesystem::remove(folder.File("Production.ini"));
    // Without a setting the result is a success that holds no key, unlike the failure at the top
    // of this test.
    EXPECT_EQ(TrustedKey(std::nullopt, folder.path()).value(), std::nullopt);
}

} // namespace
} // namespace kvw::job
