// kvw7310-cli job keygen and job sign: the engineer's key pair, and the signature of a job.

#include <filesystem>
#include <ostream>

#include "cli/JobCommands.h"
#include "job/JobSigning.h"
#include "job/MinisignText.h"
#include "job/SigningKeys.h"
#include "platform/FilePath.h"

namespace kvw::cli {

// RunJob has already made sure of exactly one operand, so front() is there to read.
int RunJobKeygen(const CommandArgs& args, CliContext& context)
{
    const std::string& path = args.operands.front();
    // A key given away would leave every job it signed without its signer.
    std::error_code error;
    // Both names are looked at before a key is made, so a leftover public key alone is enough to
    // refuse: for line.key, either line.key or line.key.pub stops the command with nothing
    // written.
    for (const std::string& file : { path, path + ".pub" }) {
        if (std::filesystem::exists(PathFromUtf8(file), error)) {
            context.err << "kvw7310-cli: " << file << " exists; a key is never overwritten\n";
            return kExitRejected;
        }
    }
    job::JobResult<job::KeyPair> pair = job::MakeKeyPair();
    // FailureOf carries a failed key pair over into a JobStatus, so one branch below reports both
    // failures, and pair.value() is read only when there is a pair.
    job::JobStatus written = pair.ok() ? job::WriteKeyPair(path, pair.value()) : job::JobStatus::FailureOf(pair);
    if (!written.ok()) {
        context.err << "kvw7310-cli: " << written.text() << "\n";
        return kExitFailed;
    }
    context.out << "key " << job::KeyIdText(pair.value().publicKey.keyId) << ": the secret key in " << path
                << " (unencrypted: keep it to yourself), the public key for the stations in " << path << ".pub\n";
    return kExitOk;
}

int RunJobSign(const CommandArgs& args, CliContext& context)
{
    std::optional<std::string> keyPath = args.Value("--key");
    // The grammar in RunJob only allows --key and does not demand it, so its absence is caught
    // here.
    if (!keyPath) {
        context.err << "kvw7310-cli: job sign needs --key KEY\n";
        return kExitUsage;
    }
    const std::string& jobPath = args.operands.front();
    job::JobResult<job::SecretKey> key = job::ReadSecretKey(*keyPath);
    // The job is signed only with a key that was read. A good status therefore means key holds a
    // value, which the closing message relies on.
    job::JobStatus signedJob = key.ok() ? job::SignJob(jobPath, key.value()) : job::JobStatus::FailureOf(key);
    if (!signedJob.ok()) {
        context.err << "kvw7310-cli: " << signedJob.text() << "\n";
        return kExitRejected;
    }
    context.out << job::SignaturePath(jobPath) << ": " << jobPath << " signed by key "
                << job::KeyIdText(key.value().keyId) << "\n";
    return kExitOk;
}

} // namespace kvw::cli
