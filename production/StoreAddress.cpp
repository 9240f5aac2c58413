#include "production/StoreAddress.h"

#include <cctype>

namespace kvw::production {

namespace {

bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

void SkipSpaces(const std::string& text, size_t& at)
{
    while (at < text.size() && IsSpace(text[at]))
        ++at;
}

// One value, bare or in single quotes with backslash escapes, as libpq reads it; false when a
// quote is left open or nothing is given.
bool TakeValue(const std::string& text, size_t& at)
{
    if (at < text.size() && text[at] == '\'') {
        for (++at; at < text.size(); ++at) {
            if (text[at] == '\\')
                ++at;
            else if (text[at] == '\'')
                return ++at, true;
        }
        return false;
    }
    size_t start = at;
    while (at < text.size() && !IsSpace(text[at]))
        ++at;
    return at > start;
}

// keyword = value, the keyword in letters and underscores.
std::optional<ConnectionPair> TakePair(const std::string& text, size_t& at)
{
    ConnectionPair pair;
    size_t start = at;
    while (at < text.size() && (std::isalpha(static_cast<unsigned char>(text[at])) || text[at] == '_'))
        ++at;
    if (at == start)
        return std::nullopt;
    pair.keyword = text.substr(start, at - start);
    SkipSpaces(text, at);
    if (at >= text.size() || text[at] != '=')
        return std::nullopt;
    ++at;
    SkipSpaces(text, at);
    pair.valueAt = at;
    if (!TakeValue(text, at))
        return std::nullopt;
    pair.valueSize = at - pair.valueAt;
    return pair;
}

} // namespace

bool IsPostgresUri(const std::string& text)
{
    return text.starts_with("postgresql://") || text.starts_with("postgres://");
}

std::optional<std::vector<ConnectionPair>> ConnectionPairs(const std::string& text)
{
    std::vector<ConnectionPair> pairs;
    size_t at = 0;
    SkipSpaces(text, at);
    while (at < text.size()) {
        std::optional<ConnectionPair> pair = TakePair(text, at);
        if (!pair)
            return std::nullopt;
        pairs.push_back(std::move(*pair));
        SkipSpaces(text, at);
    }
    if (pairs.empty())
        return std::nullopt;
    return pairs;
}

std::string StoreAddressProblem(const std::string& text)
{
    if (IsPostgresUri(text) || ConnectionPairs(text))
        return {};
    // The text is not repeated: a mistyped address may hold a password.
    return "--store takes a PostgreSQL URI (postgresql://USER@HOST/DATABASE) or a connection string "
           "(host=HOST dbname=DATABASE, service=NAME)";
}

} // namespace kvw::production
