#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "job/JobResult.h"

namespace kvw::job {

// Ed25519 keys in minisign's files, so that minisign and this program sign and verify for each
// other.
struct PublicKey {
    std::vector<uint8_t> keyId; // 8 bytes, named in every signature the key makes
    std::vector<uint8_t> key; // 32 bytes

    bool operator==(const PublicKey&) const = default;
};

struct SecretKey {
    std::vector<uint8_t> keyId; // 8 bytes
    std::vector<uint8_t> key; // 64 bytes: the seed, then the public key
};

struct KeyPair {
    PublicKey publicKey;
    SecretKey secretKey;
};

// A new key pair with a random key id.
JobResult<KeyPair> MakeKeyPair();

// "untrusted comment: minisign public key ID" and the key's line.
std::string PublicKeyText(const PublicKey& key);
// The secret key unencrypted, as minisign -G -W writes it.
std::string SecretKeyText(const SecretKey& key);

JobResult<PublicKey> ParsePublicKey(std::string_view text);
// An encrypted secret key is refused: a station signs without a passphrase to type.
JobResult<SecretKey> ParseSecretKey(std::string_view text);

JobResult<PublicKey> ReadPublicKey(const std::string& path);
JobResult<SecretKey> ReadSecretKey(const std::string& path);

// The secret key to path (its user's alone, mode 0600) and the public key to path + ".pub".
JobStatus WriteKeyPair(const std::string& path, const KeyPair& pair);

} // namespace kvw::job
