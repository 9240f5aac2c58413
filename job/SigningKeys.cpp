/*
 * Makes Ed25519 key pairs and turns them into minisign's text files and back. Writing lays the
 * fields out in one byte vector and encodes it as base64; reading goes from the file through
 * KeyLine, which fixes the exact length, to a parser that cuts the fields out by offset. Both
 * directions rest on the sizes below, so a change of layout must reach both.
 */
#include "job/SigningKeys.h"

#include <sodium.h>

#include <algorithm>
#include <filesystem>

#include "job/MinisignText.h"
#include "job/Sodium.h"
#include "platform/FilePath.h"
#include "platform/WholeFile.h"

namespace kvw::job {

namespace {

constexpr std::string_view kAlgorithm = "Ed";
constexpr std::string_view kChecksumAlgorithm = "B2";
constexpr size_t kKdfBytes = 32 + 8 + 8; // salt, operations limit, memory limit: unused without a KDF
constexpr size_t kChecksumBytes = crypto_generichash_BYTES;
constexpr size_t kPublicBytes = 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES;
// Three two-byte marks (signature algorithm, KDF, checksum algorithm), then the KDF's fields, the
// key id, the secret key and the checksum: 6 + 48 + 8 + 64 + 32 = 158 bytes.
constexpr size_t kSecretBytes = 2 + 2 + 2 + kKdfBytes + kKeyIdBytes + crypto_sign_SECRETKEYBYTES + kChecksumBytes;

void Append(std::vector<uint8_t>& bytes, std::string_view text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// Checks no bounds: bytes must hold at least at + text.size() bytes, which the exact length asked
// of FromBase64 gives both parsers.
bool StartsWith(const std::vector<uint8_t>& bytes, size_t at, std::string_view text)
{
    return std::equal(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
        [](char letter, uint8_t byte) { return static_cast<uint8_t>(letter) == byte; });
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t at, size_t size)
{
    auto from = bytes.begin() + static_cast<std::ptrdiff_t>(at);
    return { from, from + static_cast<std::ptrdiff_t>(size) };
}

// BLAKE2b-256 of the algorithm, the key id and the secret key, as minisign checks a key it decrypts.
std::vector<uint8_t> Checksum(const SecretKey& key)
{
    // 2 + 8 + 64 = 74 bytes: the KDF's fields and the checksum's own mark stay out of the sum.
    std::vector<uint8_t> input;
    Append(input, kAlgorithm);
    input.insert(input.end(), key.keyId.begin(), key.keyId.end());
    input.insert(input.end(), key.key.begin(), key.key.end());
    std::vector<uint8_t> sum(kChecksumBytes);
    crypto_generichash(sum.data(), sum.size(), input.data(), input.size(), nullptr, 0);
    return sum;
}

// The base64 line under the untrusted comment, decoded.
JobResult<std::vector<uint8_t>> KeyLine(std::string_view text, size_t size, const char* what)
{
    std::vector<std::string> lines = TextLines(text);
    // The count is tested first, since lines[0] may not exist. Lines after the second are not
    // looked at.
    if (lines.size() < 2 || !lines[0].starts_with(kUntrustedPrefix))
        return JobResult<std::vector<uint8_t>>::Failure(JobFailure::BadFormat, std::string("not a minisign ") + what);
    std::optional<std::vector<uint8_t>> bytes = FromBase64(lines[1], size);
    if (!bytes)
        return JobResult<std::vector<uint8_t>>::Failure(
            JobFailure::BadFormat, std::string("not a minisign ") + what + ": its key line does not read");
    return *bytes;
}

JobResult<std::string> ReadKeyFile(const std::string& path)
{
    std::optional<std::string> text = ReadWholeFile(path);
    if (!text)
        return JobResult<std::string>::Failure(JobFailure::CannotRead, "cannot read the key " + path);
    return *text;
}

// A failed read already names the path. A parser sees only the text, so its failure keeps its kind
// and gets the path in front, as in "a.key: not a minisign secret key".
template <typename Key, typename Parse> JobResult<Key> ReadKey(const std::string& path, Parse parse)
{
    JobResult<std::string> text = ReadKeyFile(path);
    if (!text.ok())
        return JobResult<Key>::FailureOf(text);
    JobResult<Key> key = parse(text.value());
    if (!key.ok())
        return JobResult<Key>::Failure(key.kind(), path + ": " + key.text());
    return key;
}

} // namespace

JobResult<KeyPair> MakeKeyPair()
{
    // libsodium has to be initialised before it draws random bytes, so this precedes both the key
    // pair and the id.
    if (!SodiumReady())
        return JobResult<KeyPair>::Failure(JobFailure::CannotWrite, "the system gives no random numbers for a key");
    KeyPair pair;
    pair.publicKey.key.resize(crypto_sign_PUBLICKEYBYTES);
    pair.secretKey.key.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(pair.publicKey.key.data(), pair.secretKey.key.data());
    pair.publicKey.keyId.resize(kKeyIdBytes);
    randombytes_buf(pair.publicKey.keyId.data(), kKeyIdBytes);
    // The id is drawn at random, not derived from the key, so both halves must be given the same
    // one to be known as a pair.
    pair.secretKey.keyId = pair.publicKey.keyId;
    return pair;
}

// The id stands twice: in the comment for people, and in the encoded bytes, the only place
// ParsePublicKey takes it from.
std::string PublicKeyText(const PublicKey& key)
{
    std::vector<uint8_t> bytes;
    Append(bytes, kAlgorithm);
    bytes.insert(bytes.end(), key.keyId.begin(), key.keyId.end());
    bytes.insert(bytes.end(), key.key.begin(), key.key.end());
    return std::string(kUntrustedPrefix) + "minisign public key " + KeyIdText(key.keyId) + "\n" + Base64(bytes) + "\n";
}

std::string SecretKeyText(const SecretKey& key)
{
    std::vector<uint8_t> bytes;
    Append(bytes, kAlgorithm);
    bytes.insert(bytes.end(), 2, 0); // no KDF: the key is not encrypted
    Append(bytes, kChecksumAlgorithm);
    bytes.insert(bytes.end(), kKdfBytes, 0);
    bytes.insert(bytes.end(), key.keyId.begin(), key.keyId.end());
    bytes.insert(bytes.end(), key.key.begin(), key.key.end());
    std::vector<uint8_t> checksum = Checksum(key);
    bytes.insert(bytes.end(), checksum.begin(), checksum.end());
    std::string text = std::string(kUntrustedPrefix) + "minisign secret key " + KeyIdText(key.keyId)
        + " (unencrypted)\n" + Base64(bytes) + "\n";
    // Wiped only once the base64 has been made from it, and with sodium_memzero because a compiler
    // may drop a plain fill of memory about to be freed.
    sodium_memzero(bytes.data(), bytes.size());
    return text;
}

JobResult<PublicKey> ParsePublicKey(std::string_view text)
{
    JobResult<std::vector<uint8_t>> bytes = KeyLine(text, kPublicBytes, "public key");
    if (!bytes.ok())
        return JobResult<PublicKey>::FailureOf(bytes);
    if (!StartsWith(bytes.value(), 0, kAlgorithm))
        return JobResult<PublicKey>::Failure(JobFailure::BadFormat, "not an Ed25519 public key");
    return PublicKey { Slice(bytes.value(), 2, kKeyIdBytes),
        Slice(bytes.value(), 2 + kKeyIdBytes, crypto_sign_PUBLICKEYBYTES) };
}

JobResult<SecretKey> ParseSecretKey(std::string_view text)
{
    JobResult<std::vector<uint8_t>> bytes = KeyLine(text, kSecretBytes, "secret key");
    if (!bytes.ok())
        return JobResult<SecretKey>::FailureOf(bytes);
    const std::vector<uint8_t>& raw = bytes.value();
    // The KDF mark at 2, between these two, is tested on its own below, so that an encrypted key
    // gets a message that says how to make a usable one.
    if (!StartsWith(raw, 0, kAlgorithm) || !StartsWith(raw, 4, kChecksumAlgorithm))
        return JobResult<SecretKey>::Failure(JobFailure::BadFormat, "not an Ed25519 secret key");
    if (raw[2] != 0 || raw[3] != 0)
        return JobResult<SecretKey>::Failure(JobFailure::BadFormat,
            "the secret key is encrypted; make an unencrypted one (job keygen, or minisign -G -W)");
    // The id starts at 6 + 48 = 54, the key at 62 and the checksum at 126, which ends at 158, the
    // whole line.
    const size_t keyAt = 6 + kKdfBytes;
    SecretKey key { Slice(raw, keyAt, kKeyIdBytes), Slice(raw, keyAt + kKeyIdBytes, crypto_sign_SECRETKEYBYTES) };
    // minisign -W leaves the checksum zero; ours carries it.
    std::vector<uint8_t> checksum = Slice(raw, keyAt + kKeyIdBytes + crypto_sign_SECRETKEYBYTES, kChecksumBytes);
    // One nonzero byte is enough for the sum to count, and then it must equal the one recomputed
    // from the fields just cut out.
    if (std::ranges::any_of(checksum, [](uint8_t byte) { return byte != 0; }) && checksum != Checksum(key))
        return JobResult<SecretKey>::Failure(JobFailure::BadFormat, "the secret key is damaged: its checksum differs");
    return key;
}

JobResult<PublicKey> ReadPublicKey(const std::string& path)
{
    return ReadKey<PublicKey>(path, ParsePublicKey);
}

JobResult<SecretKey> ReadSecretKey(const std::string& path)
{
    return ReadKey<SecretKey>(path, ParseSecretKey);
}

JobStatus WriteKeyPair(const std::string& path, const KeyPair& pair)
{
    // The secret key goes first: when it or its mode fails, no public key is written. When the
    // public key fails, the secret key stays at path.
    if (!ReplaceWholeFile(path, SecretKeyText(pair.secretKey)))
        return JobStatus::Failure(JobFailure::CannotWrite, "cannot write the secret key " + path);
    std::error_code error;
    std::filesystem::permissions(PathFromUtf8(path),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        std::filesystem::perm_options::replace, error);
    if (error)
        return JobStatus::Failure(
            JobFailure::CannotWrite, "cannot make " + path + " its user's alone: " + error.message());
    if (!ReplaceWholeFile(path + ".pub", PublicKeyText(pair.publicKey)))
        return JobStatus::Failure(JobFailure::CannotWrite, "cannot write the public key " + path + ".pub");
    return JobOk();
}

} // namespace kvw::job
