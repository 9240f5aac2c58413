#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "job/JobResult.h"
#include "job/SigningKeys.h"

namespace kvw::job {

// A minisign signature: its first line names the key and signs the file (prehashed, "ED": the
// BLAKE2b-512 of the file; legacy, "Ed": the file itself); the global signature signs that
// signature and the trusted comment together, so the comment cannot be changed either.
struct Signature {
    bool prehashed = true;
    std::vector<uint8_t> keyId; // 8 bytes
    std::vector<uint8_t> signature; // 64 bytes
    std::string untrustedComment;
    std::string trustedComment;
    std::vector<uint8_t> globalSignature; // 64 bytes
};

// The signature file of bytes, prehashed as minisign writes it today.
std::string SignatureText(const SecretKey& key, std::string_view bytes, const std::string& trustedComment);

JobResult<Signature> ParseSignature(std::string_view text);

// Ok when key made the signature of bytes: OtherKey when another key did, BadSignature when the
// bytes or the trusted comment changed after signing.
JobStatus VerifySignature(const PublicKey& key, const Signature& signature, std::string_view bytes);

} // namespace kvw::job
