/*
 * Holds key files and job signatures to the format of minisign. Fresh key pairs are written as
 * text, read back, and spoiled byte by byte to see each refusal. Signatures go through
 * SignatureText, ParseSignature and VerifySignature, with older forms built directly through
 * libsodium. Where the minisign program can be run, it has to accept our signatures and we have to
 * accept its own, so that an error shared by our writer and reader would still be seen.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "job/JobSignature.h"
#include "job/MinisignText.h"
#include "job/SigningKeys.h"
#include "tests/support/TempFolder.h"

namespace kvw::job {
namespace {

// Signing works on bytes and not on a parsed job, so two lines are enough here.
constexpr const char* kBytes = "format = 1\nname = 'a job'\n";

KeyPair NewPair()
{
    JobResult<KeyPair> pair = MakeKeyPair();
    EXPECT_TRUE(pair.ok()) << pair.text();
    return pair.value();
}

// The key line of a key file, decoded, changed by change, and written back.
template <typename Change> std::string WithKeyBytes(const std::string& text, Change change)
{
    std::vector<std::string> lines = TextLines(text);
    // The text length is room enough, as base64 turns four characters into at most three bytes.
    // The true length is set after decoding, so that change sees only real bytes and pop_back
    // removes the last of them.
    std::vector<uint8_t> bytes(lines[1].size());
    size_t length = 0;
    sodium_base642bin(bytes.data(), bytes.size(), lines[1].data(), lines[1].size(), nullptr, &length, nullptr,
        sodium_base64_VARIANT_ORIGINAL);
    bytes.resize(length);
    change(bytes);
    return lines[0] + "\n" + Base64(bytes) + "\n";
}

// minisign is Debian's program, which the Windows build's tests under Wine cannot call: the Wine
// run holds the Windows program against it instead.
#ifndef _WIN32
int Shell(const std::string& command)
{
    // Output is thrown away and only the status counts. A shell that cannot find the program also
    // returns non-zero, so a test expecting a refusal needs a success of the same command beside
    // it.
    return std::system((command + " >/dev/null 2>&1").c_str());
}
#endif

TEST(SigningKeysTest, KeysReadBackAsWritten)
{
    // The secret and public halves are written and read separately, and the key id must be the
    // same in both: it is what ties a signature to its key.
    KeyPair pair = NewPair();
    JobResult<PublicKey> publicKey = ParsePublicKey(PublicKeyText(pair.publicKey));
    JobResult<SecretKey> secretKey = ParseSecretKey(SecretKeyText(pair.secretKey));
    ASSERT_TRUE(publicKey.ok()) << publicKey.text();
    ASSERT_TRUE(secretKey.ok()) << secretKey.text();
    EXPECT_EQ(publicKey.value(), pair.publicKey);
    EXPECT_EQ(secretKey.value().key, pair.secretKey.key);
    EXPECT_EQ(secretKey.value().keyId, pair.publicKey.keyId);
    EXPECT_NE(PublicKeyText(pair.publicKey).find(KeyIdText(pair.publicKey.keyId)), std::string::npos)
        << "the comment names the key as minisign does";
}

TEST(SigningKeysTest, RefusesSecretKeysItCannotUse)
{
    const std::string secret = SecretKeyText(NewPair().secretKey);
    // Each text is wrong in one respect, and the message must tell which. Bytes 2 and 3 set to
    // "Sc" mark the key as encrypted with scrypt. Byte 60 lies in the part the checksum covers, so
    // one flipped bit there leaves the length right and the checksum wrong. Cutting after the
    // first line break drops the comment line and keeps the key line whole.
    const struct {
        const char* intent;
        std::string text;
        const char* said;
    } cases[] = {
        { "encrypted with scrypt", WithKeyBytes(secret, [](std::vector<uint8_t>& b) { b[2] = 'S', b[3] = 'c'; }),
            "encrypted" },
        { "a byte of the key changed", WithKeyBytes(secret, [](std::vector<uint8_t>& b) { b[60] ^= 1; }), "checksum" },
        { "a byte short", WithKeyBytes(secret, [](std::vector<uint8_t>& b) { b.pop_back(); }), "does not read" },
        { "a public key", PublicKeyText(NewPair().publicKey), "does not read" },
        { "no comment line", secret.substr(secret.find('\n') + 1), "not a minisign secret key" },
    };
    for (const auto& c : cases) {
        JobResult<SecretKey> key = ParseSecretKey(c.text);
        ASSERT_FALSE(key.ok()) << c.intent;
        EXPECT_EQ(key.kind(), JobFailure::BadFormat) << c.intent;
        EXPECT_NE(key.text().find(c.said), std::string::npos) << c.intent << ": " << key.text();
    }
}

TEST(SigningKeysTest, TheSecretKeyIsItsUsersAlone)
{
    test::TempFolder folder;
    KeyPair pair = NewPair();
    ASSERT_TRUE(WriteKeyPair(folder.File("line"), pair).ok());
#ifndef _WIN32 // Windows keeps no mode bits: the file has its folder's access list.
    // The mask leaves the nine permission bits, which must be exactly 0600: a bit for group or
    // others fails the test just as a missing owner bit does.
    EXPECT_EQ(std::filesystem::status(folder.File("line")).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
    JobResult<PublicKey> publicKey = ReadPublicKey(folder.File("line.pub"));
    ASSERT_TRUE(publicKey.ok()) << publicKey.text();
    EXPECT_EQ(publicKey.value(), pair.publicKey);
}

// A signature has two parts: one over the job's bytes, and a global one over the first signature
// followed by the trusted comment. The cases break them separately, and use a foreign key, which
// has to be told apart from a broken signature.
TEST(JobSignatureTest, VerifiesOnlyTheKeysOwnSignatureOfTheSameBytes)
{
    KeyPair pair = NewPair();
    const std::string text = SignatureText(pair.secretKey, kBytes, "timestamp:1\tfile:a.kvwjob");
    // A legacy signature signs the bytes themselves in place of their hash.
    Signature legacy = ParseSignature(text).value();
    legacy.prehashed = false;
    // libsodium writes crypto_sign_BYTES bytes through the bare pointer, so the buffer must have
    // that size before the call.
    legacy.signature.assign(crypto_sign_BYTES, 0);
    crypto_sign_detached(legacy.signature.data(), nullptr, reinterpret_cast<const unsigned char*>(kBytes),
        std::string(kBytes).size(), pair.secretKey.key.data());
    // The signature above has been replaced, so the parsed global signature no longer fits and is
    // made again. The order matters: first the signature's bytes, then the comment's.
    std::vector<uint8_t> global = legacy.signature;
    global.insert(global.end(), legacy.trustedComment.begin(), legacy.trustedComment.end());
    crypto_sign_detached(
        legacy.globalSignature.data(), nullptr, global.data(), global.size(), pair.secretKey.key.data());

    Signature commentChanged = ParseSignature(text).value();
    // The global signature is left as it was. The job's bytes and their signature still agree, so
    // only the check of the comment can refuse this one.
    commentChanged.trustedComment = "timestamp:2\tfile:a.kvwjob";
    const struct {
        const char* intent;
        PublicKey key;
        Signature signature;
        std::string bytes;
        JobFailure kind;
    } cases[] = {
        { "as signed", pair.publicKey, ParseSignature(text).value(), kBytes, JobFailure::None },
        { "a legacy signature", pair.publicKey, legacy, kBytes, JobFailure::None },
        { "a byte changed", pair.publicKey, ParseSignature(text).value(), "format = 1\nname = 'a jab'\n",
            JobFailure::BadSignature },
        { "a legacy signature, a byte changed", pair.publicKey, legacy, "format = 2\nname = 'a job'\n",
            JobFailure::BadSignature },
        { "the trusted comment changed", pair.publicKey, commentChanged, kBytes, JobFailure::BadSignature },
        { "another key", NewPair().publicKey, ParseSignature(text).value(), kBytes, JobFailure::OtherKey },
    };
    for (const auto& c : cases) {
        // The bytes are passed in by the caller, so the same parsed signature can be held against
        // changed bytes without signing anew.
        JobStatus verified = VerifySignature(c.key, c.signature, c.bytes);
        EXPECT_EQ(verified.kind(), c.kind) << c.intent << ": " << verified.text();
        EXPECT_EQ(verified.ok(), c.kind == JobFailure::None) << c.intent;
    }
}

TEST(JobSignatureTest, RefusesWhatIsNoSignature)
{
    const std::string text = SignatureText(NewPair().secretKey, kBytes, "timestamp:1");
    // Three ways to be no signature: the text cut off before the trusted comment, an unknown
    // algorithm, and four lines in the right places whose data is not base64. The cut uses rfind
    // because "untrusted" in the first line contains the same word.
    std::string otherAlgorithm = text;
    otherAlgorithm[otherAlgorithm.find('\n') + 1] = 'S'; // "ED" is base64 "RU...": the first byte becomes 'I'
    for (const std::string& bad : { text.substr(0, text.rfind("trusted")), otherAlgorithm,
             std::string("untrusted comment: x\nnot base64\ntrusted comment: y\nnot base64\n") }) {
        JobResult<Signature> signature = ParseSignature(bad);
        EXPECT_FALSE(signature.ok()) << bad;
        EXPECT_EQ(signature.kind(), JobFailure::BadFormat) << bad;
    }
}

#ifndef _WIN32
// minisign itself, both ways: it verifies what we sign, and we verify and sign with its keys.
TEST(MinisignTest, MinisignVerifiesOurSignatureAndWeVerifyItsSignature)
{
    test::TempFolder folder;
    folder.Write("a.kvwjob", kBytes);
    KeyPair ours = NewPair();
    ASSERT_TRUE(WriteKeyPair(folder.File("ours"), ours).ok());
    folder.Write("a.kvwjob.sig", SignatureText(ours.secretKey, kBytes, "timestamp:1\tfile:a.kvwjob"));
    // The key is left out, so the same command can be run against either public key further down.
    const std::string verify = "minisign -Vm " + folder.File("a.kvwjob") + " -x " + folder.File("a.kvwjob.sig");
    EXPECT_EQ(Shell(verify + " -p " + folder.File("ours.pub")), 0);
    // One added space is the smallest change. The success just above shows that a failure here
    // comes from the bytes and not from a missing program.
    folder.Write("a.kvwjob", std::string(kBytes) + " ");
    EXPECT_NE(Shell(verify + " -p " + folder.File("ours.pub")), 0) << "minisign must see a changed job";
    // Restored because minisign signs this file below, and that signature is then checked against
    // kBytes.
    folder.Write("a.kvwjob", kBytes);

    // With -W the secret key gets no password. Otherwise minisign would ask for one, and
    // ReadSecretKey would have to refuse the encrypted key at the end of this test.
    ASSERT_EQ(Shell("minisign -G -W -p " + folder.File("theirs.pub") + " -s " + folder.File("theirs")), 0);
    // Written to the same name as our signature, so what is read next is minisign's own work.
    ASSERT_EQ(Shell("minisign -S -s " + folder.File("theirs") + " -m " + folder.File("a.kvwjob") + " -x "
                  + folder.File("a.kvwjob.sig")),
        0);
    JobResult<PublicKey> theirs = ReadPublicKey(folder.File("theirs.pub"));
    ASSERT_TRUE(theirs.ok()) << theirs.text();
    JobResult<Signature> signature = ParseSignature(folder.Read("a.kvwjob.sig"));
    ASSERT_TRUE(signature.ok()) << signature.text();
    JobStatus verified = VerifySignature(theirs.value(), signature.value(), kBytes);
    EXPECT_TRUE(verified.ok()) << verified.text();

    // Its unencrypted secret key signs here too, and it verifies that.
    JobResult<SecretKey> theirSecret = ReadSecretKey(folder.File("theirs"));
    ASSERT_TRUE(theirSecret.ok()) << theirSecret.text();
    // Replaces the signature once more, now made by our code with minisign's key. It must hold for
    // their public key and fail for ours.
    folder.Write("a.kvwjob.sig", SignatureText(theirSecret.value(), kBytes, "timestamp:2"));
    EXPECT_EQ(Shell(verify + " -p " + folder.File("theirs.pub")), 0);
    EXPECT_NE(Shell(verify + " -p " + folder.File("ours.pub")), 0) << "another key's signature";
}
#endif

} // namespace
} // namespace kvw::job
