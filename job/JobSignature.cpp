/*
 * Makes, reads and checks minisign signatures with libsodium's Ed25519 functions. Each signature
 * file holds two: one over the signed bytes or their hash, and a global one over the first
 * signature followed by the trusted comment. SignatureText and VerifySignature must build these
 * two messages alike, byte for byte. ParseSignature enforces the lengths that the verification
 * relies on, so a Signature filled in by other means must keep to them.
 */
#include "job/JobSignature.h"

#include <sodium.h>

#include "job/MinisignText.h"
#include "job/Sodium.h"

namespace kvw::job {

namespace {

// Two letters, the 8 bytes of the key id and the 64 of the signature: 74 bytes, which is 100
// characters in Base64.
constexpr size_t kSignatureLineBytes = 2 + kKeyIdBytes + crypto_sign_BYTES;

std::vector<uint8_t> Prehash(std::string_view bytes)
{
    // The longest BLAKE2b output, 64 bytes, and no key. The length goes into the hash itself, so a
    // shorter one would not be a prefix of this one and no signature would match.
    std::vector<uint8_t> hash(crypto_generichash_BYTES_MAX);
    crypto_generichash(
        hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr, 0);
    return hash;
}

// What the first signature signs: the file's hash, or the file for a legacy signature.
std::vector<uint8_t> Signed(const Signature& signature, std::string_view bytes)
{
    if (signature.prehashed)
        return Prehash(bytes);
    return { bytes.begin(), bytes.end() };
}

std::vector<uint8_t> GlobalMessage(const std::vector<uint8_t>& signature, const std::string& trustedComment)
{
    // The signature's raw bytes come first, then the comment without its prefix or line end.
    std::vector<uint8_t> message = signature;
    message.insert(message.end(), trustedComment.begin(), trustedComment.end());
    return message;
}

std::vector<uint8_t> Sign(const SecretKey& key, const std::vector<uint8_t>& message)
{
    std::vector<uint8_t> signature(crypto_sign_BYTES);
    crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(), key.key.data());
    return signature;
}

bool Verifies(const std::vector<uint8_t>& signature, const std::vector<uint8_t>& message, const PublicKey& key)
{
    // libsodium returns 0 for a match. It takes no length for the signature or the key and reads
    // 64 and 32 bytes, so shorter vectors would be read past their end.
    return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), key.key.data()) == 0;
}

} // namespace

std::string SignatureText(const SecretKey& key, std::string_view bytes, const std::string& trustedComment)
{
    SodiumReady();
    const std::vector<uint8_t> signature = Sign(key, Prehash(bytes));
    std::vector<uint8_t> line;
    line.reserve(kSignatureLineBytes);
    // These letters tell the reader that the hash was signed, so they must go with the Prehash
    // call above.
    line.push_back('E');
    line.push_back('D');
    line.insert(line.end(), key.keyId.begin(), key.keyId.end());
    line.insert(line.end(), signature.begin(), signature.end());
    // Neither signature covers the untrusted comment, so that text can change without making the
    // verification fail.
    return std::string(kUntrustedPrefix) + "signature from key " + KeyIdText(key.keyId) + "\n" + Base64(line) + "\n"
        + std::string(kTrustedPrefix) + trustedComment + "\n"
        + Base64(Sign(key, GlobalMessage(signature, trustedComment))) + "\n";
}

JobResult<Signature> ParseSignature(std::string_view text)
{
    auto bad = [](const std::string& why) {
        return JobResult<Signature>::Failure(JobFailure::BadFormat, "not a minisign signature: " + why);
    };
    std::vector<std::string> lines = TextLines(text);
    // Lines after the fourth are ignored.
    if (lines.size() < 4)
        return bad("it has fewer than four lines");
    if (!lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix))
        return bad("its comment lines are missing");
    // FromBase64 accepts only these exact lengths, which keeps the indexing and slicing below
    // within range.
    std::optional<std::vector<uint8_t>> line = FromBase64(lines[1], kSignatureLineBytes);
    std::optional<std::vector<uint8_t>> global = FromBase64(lines[3], crypto_sign_BYTES);
    if (!line || !global)
        return bad("a signature line does not read");
    Signature signature;
    // The second letter's case matters: D stands for a signed hash, d for the signed file itself.
    if ((*line)[0] != 'E' || ((*line)[1] != 'D' && (*line)[1] != 'd'))
        return bad("not an Ed25519 signature");
    signature.prehashed = (*line)[1] == 'D';
    // Bytes 0 and 1 are the letters, 2 to 9 the key id and 10 to 73 the signature.
    signature.keyId.assign(line->begin() + 2, line->begin() + 2 + kKeyIdBytes);
    signature.signature.assign(line->begin() + 2 + kKeyIdBytes, line->end());
    signature.untrustedComment = lines[0].substr(kUntrustedPrefix.size());
    signature.trustedComment = lines[2].substr(kTrustedPrefix.size());
    signature.globalSignature = *global;
    return signature;
}

JobStatus VerifySignature(const PublicKey& key, const Signature& signature, std::string_view bytes)
{
    SodiumReady();
    // Compared first so that a job signed with a different key is told apart from a changed one. A
    // matching id proves nothing by itself; the checks below decide.
    if (signature.keyId != key.keyId)
        return JobStatus::Failure(JobFailure::OtherKey,
            "signed by key " + KeyIdText(signature.keyId) + ", not by the trusted key " + KeyIdText(key.keyId));
    if (!Verifies(signature.signature, Signed(signature, bytes), key))
        return JobStatus::Failure(JobFailure::BadSignature,
            "the signature of key " + KeyIdText(key.keyId) + " does not match: the job changed after signing");
    // Reached only when the first signature matches, so the job's bytes are already known to be
    // the signed ones.
    if (!Verifies(signature.globalSignature, GlobalMessage(signature.signature, signature.trustedComment), key))
        return JobStatus::Failure(JobFailure::BadSignature, "the signature's trusted comment changed after signing");
    return JobOk();
}

} // namespace kvw::job
