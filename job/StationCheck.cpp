/*
 * Settles which key the station trusts, hands it to CheckJob, and words the signature's state for
 * the user. A trusted key that cannot be read ends the check before CheckJob is called.
 */
#include "job/StationCheck.h"

#include "production/ProductionSettings.h"

namespace kvw::job {

JobResult<std::optional<PublicKey>> TrustedKey(
    const std::optional<std::string>& named, const std::string& settingsFolder)
{
    const std::string path = named ? *named : production::ReadProductionSettings(settingsFolder).trustedJobKey;
    // No key is a success that holds an empty optional, so that callers can tell it from a key
    // that failed to read.
    if (path.empty())
        return std::optional<PublicKey>();
    JobResult<PublicKey> key = ReadPublicKey(path);
    if (!key.ok())
        return JobResult<std::optional<PublicKey>>::Failure(key.kind(), "the trusted key: " + key.text());
    return std::optional(key.value());
}

JobResult<CheckedJob> CheckJobAtStation(
    const std::string& jobPath, const ProgramFolders& folders, const std::optional<std::string>& namedKey)
{
    JobResult<std::optional<PublicKey>> trusted = TrustedKey(namedKey, folders.settings);
    if (!trusted.ok())
        return JobResult<CheckedJob>::FailureOf(trusted);
    return CheckJob(jobPath, folders, trusted.value());
}

std::string SignatureSummary(const SignatureReport& signature)
{
    switch (signature.state) {
    case SignatureState::Unsigned:
        return "not signed";
    case SignatureState::Verified:
        return "signed by key " + signature.keyId + ", verified";
    case SignatureState::NotChecked:
        return "signed by key " + signature.keyId + "; the signature was not checked: this station trusts no key";
    case SignatureState::Refused:
        break;
    }
    // A refused signature may come without a key id, and then no key is named.
    return signature.keyId.empty() ? "refused" : "signed by key " + signature.keyId + ", refused";
}

} // namespace kvw::job
