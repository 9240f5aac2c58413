#include "production/StoreSecrets.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "production/StoreAddress.h"

namespace kvw::production {

namespace {

constexpr const char* kHidden = "***";

// Where a password lies in the text; cut is what goes with it when it is dropped (":PASSWORD"
// of a URI's user, "password=...&" of its query, the whole pair of a keyword string).
struct Secret {
    size_t at = 0;
    size_t size = 0;
    size_t cutAt = 0;
    size_t cutSize = 0;
};

std::vector<Secret> UriSecrets(const std::string& uri)
{
    std::vector<Secret> secrets;
    size_t authority = uri.find("://") + 3;
    size_t authorityEnd = std::min(uri.find('/', authority), uri.find('?', authority));
    authorityEnd = std::min(authorityEnd, uri.size());
    size_t userEnd = uri.rfind('@', authorityEnd);
    if (userEnd != std::string::npos && userEnd >= authority) {
        size_t colon = uri.find(':', authority);
        if (colon < userEnd)
            secrets.push_back({ colon + 1, userEnd - colon - 1, colon, userEnd - colon });
    }
    for (size_t param = uri.find('?', authority); param != std::string::npos && param < uri.size();) {
        size_t start = param + 1;
        size_t end = std::min(uri.find('&', start), uri.size());
        if (uri.compare(start, 9, "password=") == 0) {
            // "&password=..." goes with its '&'; the first parameter keeps the '?' for the next.
            bool first = uri[param] == '?' && end < uri.size();
            size_t cutAt = first ? start : param;
            secrets.push_back({ start + 9, end - start - 9, cutAt, (first ? end + 1 : end) - cutAt });
        }
        param = end < uri.size() ? end : std::string::npos;
    }
    return secrets;
}

std::vector<Secret> Secrets(const std::string& connection)
{
    if (IsPostgresUri(connection))
        return UriSecrets(connection);
    std::vector<Secret> secrets;
    auto pairs = ConnectionPairs(connection);
    if (!pairs)
        return secrets;
    for (const ConnectionPair& pair : *pairs) {
        if (pair.keyword != "password")
            continue;
        size_t pairAt = connection.rfind(pair.keyword, pair.valueAt);
        secrets.push_back({ pair.valueAt, pair.valueSize, pairAt, pair.valueAt + pair.valueSize - pairAt });
    }
    return secrets;
}

// The text with each secret's part (the password, or all that goes with it) replaced.
std::string Replaced(
    const std::string& connection, const std::vector<Secret>& secrets, bool cut, const std::string& with)
{
    std::string result = connection;
    for (auto secret = secrets.rbegin(); secret != secrets.rend(); ++secret)
        result.replace(cut ? secret->cutAt : secret->at, cut ? secret->cutSize : secret->size, with);
    return result;
}

// %41 as A, as libpq reads a URI.
std::string PercentDecoded(const std::string& text)
{
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))
            && std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// A quoted keyword value as it reads: without its quotes and escapes.
std::string Unquoted(const std::string& value)
{
    if (value.size() < 2 || value.front() != '\'')
        return value;
    std::string plain;
    for (size_t i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == '\\' && i + 2 < value.size())
            ++i;
        plain += value[i];
    }
    return plain;
}

void HideEvery(std::string& text, const std::string& secret)
{
    if (secret.empty())
        return;
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
        text.replace(at, secret.size(), kHidden);
}

} // namespace

std::string ShownConnection(const std::string& connection)
{
    return Replaced(connection, Secrets(connection), false, kHidden);
}

std::string WithoutPassword(const std::string& connection)
{
    std::string kept = Replaced(connection, Secrets(connection), true, "");
    // A query left with nothing after its '?', or a keyword string with a double space.
    while (!kept.empty() && (kept.back() == '?' || kept.back() == '&' || kept.back() == ' '))
        kept.pop_back();
    return kept;
}

bool HoldsPassword(const std::string& connection)
{
    return !Secrets(connection).empty();
}

std::string HidePasswords(std::string text, const std::string& connection)
{
    for (const Secret& secret : Secrets(connection)) {
        std::string written = connection.substr(secret.at, secret.size);
        for (const std::string& form : { written, PercentDecoded(written), Unquoted(written) })
            HideEvery(text, form);
    }
    return text;
}

} // namespace kvw::production
