/*
 * Reads the job's bytes once, then parses, hashes and checks the signature over that same copy.
 * Only a job that cannot be read or parsed makes CheckJob fail; every later problem becomes a
 * finding, so one check reports all of them together. The image and chip files are hashed even
 * when the signature turns out bad. A successful result therefore does not mean the job may run:
 * the caller must also ask ok() of the CheckedJob.
 */
#include "job/JobCheck.h"

#include <algorithm>
#include <filesystem>

#include "job/ChipFiles.h"
#include "job/JobSignature.h"
#include "job/MinisignText.h"
#include "job/Sha256.h"
#include "platform/FilePath.h"
#include "platform/WholeFile.h"

namespace kvw::job {

namespace {

std::string Short(const std::string& sha256)
{
    // For messages only; FileFinding compares the full hashes.
    return sha256.substr(0, 12);
}

// A finding when the file at path is missing or its hash is not the one the job names.
std::optional<JobFinding> FileFinding(const std::string& what, const std::string& path, const std::string& expected)
{
    std::optional<std::string> actual = FileSha256(path);
    if (!actual)
        return JobFinding { JobFailure::Mismatch, what + " " + path + " cannot be read" };
    // The hashes are compared as text, so one spelled in the other letter case counts as a
    // different file.
    if (*actual != expected)
        return JobFinding { JobFailure::Mismatch,
            what + " " + path + " is not the one the job was made with (SHA-256 " + Short(*actual) + "..., the job's "
                + Short(expected) + "...)" };
    return std::nullopt;
}

std::string FolderOf(const std::string& jobPath)
{
    std::filesystem::path folder = PathFromUtf8(jobPath).parent_path();
    // "jobs/a.kvwjob" gives "jobs/", but a bare "a.kvwjob" has no parent and gives an empty text.
    // Adding the slash there too would turn a path relative to the current folder into one at the
    // root.
    return folder.empty() ? std::string() : Utf8FromPath(folder) + "/";
}

// The signature beside the job, if any, told and checked against the trusted key.
void CheckSignature(CheckedJob& checked, const std::string& jobBytes, const std::optional<PublicKey>& trusted)
{
    const std::string path = SignaturePath(checked.jobPath);
    std::optional<std::string> text = ReadWholeFile(path);
    if (!text) {
        // Without a trusted key an unsigned job passes with no finding; the state alone tells it.
        checked.signature.state = SignatureState::Unsigned;
        if (trusted)
            checked.findings.push_back({ JobFailure::Unsigned,
                "the job is not signed (no " + path + ") and this station runs only jobs signed by key "
                    + KeyIdText(trusted->keyId) });
        return;
    }
    JobResult<Signature> signature = ParseSignature(*text);
    // A signature that does not parse is a finding even when no key is trusted. It is reported as
    // BadSignature, not as the parser's BadFormat, which CheckJob returns for the job itself.
    if (!signature.ok()) {
        checked.signature.state = SignatureState::Refused;
        checked.findings.push_back({ JobFailure::BadSignature, path + ": " + signature.text() });
        return;
    }
    // Copied before the check so that the report can name the signer of a refused job too. Until
    // the state is Verified, both are only what the signature file claims.
    checked.signature.keyId = KeyIdText(signature.value().keyId);
    checked.signature.trustedComment = signature.value().trustedComment;
    if (!trusted) {
        checked.signature.state = SignatureState::NotChecked;
        return;
    }
    JobStatus verified = VerifySignature(*trusted, signature.value(), jobBytes);
    checked.signature.state = verified.ok() ? SignatureState::Verified : SignatureState::Refused;
    if (!verified.ok())
        checked.findings.push_back({ verified.kind(), verified.text() });
}

} // namespace

std::string SignaturePath(const std::string& jobPath)
{
    return jobPath + ".sig";
}

JobResult<CheckedJob> CheckJob(
    const std::string& jobPath, const ProgramFolders& folders, const std::optional<PublicKey>& trusted)
{
    std::optional<std::string> bytes = ReadWholeFile(jobPath);
    if (!bytes)
        return JobResult<CheckedJob>::Failure(JobFailure::CannotRead, "cannot read the job " + jobPath);
    JobResult<JobFile> job = ParseJob(*bytes);
    if (!job.ok())
        return JobResult<CheckedJob>::Failure(job.kind(), jobPath + ": " + job.text());
    CheckedJob checked { .job = job.value(), .jobPath = jobPath, .jobSha256 = Sha256Hex(*bytes) };
    checked.imagePath = FolderOf(jobPath) + checked.job.image;
    if (auto finding = FileFinding("the image", checked.imagePath, checked.job.imageSha256))
        checked.findings.push_back(*finding);
    const std::string chipFolder = folders.FolderOfChip(checked.job.chip);
    for (const ChipFileHash& file : checked.job.chipFiles) {
        const char* what = file.name.ends_with(".inf") ? "the information file" : "the command file";
        if (auto finding = FileFinding(what, chipFolder + file.name, file.sha256))
            checked.findings.push_back(*finding);
    }
    // A command file the job did not know of would run all the same.
    for (const std::string& name : ChipFileNames(folders, checked.job.chip)) {
        // The loop above finds listed files that changed or vanished; this one finds files that
        // were added. If the job lists only KV16A08.inf and KV16A08_Erase.kcs now exists, that
        // file is reported here. The information file cannot be, since ParseJob refuses a job that
        // does not list it.
        if (std::ranges::find(checked.job.chipFiles, name, &ChipFileHash::name) == checked.job.chipFiles.end())
            checked.findings.push_back({ JobFailure::Mismatch,
                "the command file " + chipFolder + name + " was not there when the job was made" });
    }
    CheckSignature(checked, *bytes, trusted);
    return checked;
}

} // namespace kvw::job
