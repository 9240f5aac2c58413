#pragma once

#include <optional>
#include <string>
#include <vector>

#include "job/JobFile.h"
#include "job/JobResult.h"
#include "job/SigningKeys.h"
#include "platform/ProgramFolders.h"

namespace kvw::job {

// One thing that keeps a job from running: a file that is not the one it was made with, a
// signature missing, of another key or not matching.
struct JobFinding {
    JobFailure kind;
    std::string text; // names the file or the key
};

enum class SignatureState {
    Unsigned, // no JOB.sig beside the job
    Verified, // signed by the trusted key, and it matches
    NotChecked, // signed, but no key is trusted to check it by
    Refused, // a finding says why
};

// Who signed a job, as the signature tells it.
struct SignatureReport {
    SignatureState state = SignatureState::Unsigned;
    std::string keyId; // minisign's form, "4092FD75DB508040"
    std::string trustedComment;
};

// A job read and held against the files it names and its signature.
struct [[nodiscard]] CheckedJob {
    JobFile job;
    std::string jobPath;
    std::string jobSha256; // of the job file's bytes, as the record keeps it
    std::string imagePath; // the image beside the job
    SignatureReport signature;
    std::vector<JobFinding> findings; // each mismatch, in the order image, chip files, signature

    bool ok() const { return findings.empty(); }
};

// Where a job's signature lies: the job file's name with ".sig" appended.
std::string SignaturePath(const std::string& jobPath);

// The job at jobPath checked: the image's SHA-256, the chip's information and command files in
// the folders as a run would take them, and the signature, against trusted when one is given (a
// job without a signature is then refused). A failure when the job itself cannot be read.
JobResult<CheckedJob> CheckJob(
    const std::string& jobPath, const ProgramFolders& folders, const std::optional<PublicKey>& trusted);

} // namespace kvw::job
