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
bool TakePair(const std::string& text, size_t& at)
{
    size_t start = at;
    while (at < text.size() && (std::isalpha(static_cast<unsigned char>(text[at])) || text[at] == '_'))
        ++at;
    if (at == start)
        return false;
    SkipSpaces(text, at);
    if (at >= text.size() || text[at] != '=')
        return false;
    ++at;
    SkipSpaces(text, at);
    return TakeValue(text, at);
}

bool IsConnectionString(const std::string& text)
{
    size_t at = 0;
    SkipSpaces(text, at);
    if (at == text.size())
        return false;
    while (at < text.size()) {
        if (!TakePair(text, at))
            return false;
        SkipSpaces(text, at);
    }
    return true;
}

} // namespace

std::string StoreAddressProblem(const std::string& text)
{
    if (text.starts_with("postgresql://") || text.starts_with("postgres://") || IsConnectionString(text))
        return {};
    // The text is not repeated: a mistyped address may hold a password.
    return "--store takes a PostgreSQL URI (postgresql://USER@HOST/DATABASE) or a connection string "
           "(host=HOST dbname=DATABASE, service=NAME)";
}

} // namespace kvw::production
