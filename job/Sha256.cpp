/*
 * Hashes bytes in memory with one libsodium call; a file is read whole first, so it must fit in
 * memory.
 */
#include "job/Sha256.h"

#include <sodium.h>

#include "platform/WholeFile.h"

namespace kvw::job {

std::string Sha256Hex(std::string_view bytes)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    // 32 bytes give 64 digits, plus the closing zero.
    char hex[2 * sizeof digest + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

std::optional<std::string> FileSha256(const std::string& path)
{
    std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes)
        return std::nullopt;
    return Sha256Hex(*bytes);
}

} // namespace kvw::job
