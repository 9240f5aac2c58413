/*
 * Cuts the program's text files into values, comments and pieces, and reads numbers from them. The
 * walker's two calls share one cursor, so they must alternate in the order of the text; the pieces
 * are views that live only as long as that text.
 */
#include "document/ValueText.h"

#include <algorithm>
#include <cctype>

namespace kvw {

std::string_view ValueWalker::TakeUpTo(char separator)
{
    if (usedUp_)
        return {};
    size_t start = rest_.find_first_not_of(separator);
    if (start == std::string_view::npos) {
        // Only separators were left: the piece is empty and the text is used up.
        rest_ = {};
        usedUp_ = true;
        return {};
    }
    rest_.remove_prefix(start);
    size_t end = rest_.find(separator);
    std::string_view piece = rest_.substr(0, end);
    if (end == std::string_view::npos) {
        rest_ = {};
        usedUp_ = true;
    } else {
        // Just one separator is dropped. From "12;//COM", NextValuePart takes "12;" and leaves
        // "/COM", so the comment that follows still begins with a slash.
        rest_.remove_prefix(end + 1);
    }
    return piece;
}

std::string_view ValueWalker::NextValuePart()
{
    return TakeUpTo('/');
}

std::string_view ValueWalker::NextComment()
{
    return TakeUpTo('\n');
}

int32_t LeadingNumber(std::string_view text)
{
    size_t i = 0;
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    uint32_t value = 0;
    // Unsigned arithmetic wraps where a signed overflow would be undefined: "4294967297" gives 1.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    return static_cast<int32_t>(negative ? 0u - value : value);
}

std::vector<std::string_view> SplitSkippingEmpty(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    while (!text.empty()) {
        // The minimum turns "not found" into the text's length, so the last piece needs no
        // separator after it.
        size_t end = std::min(text.find(separator), text.size());
        if (end > 0)
            pieces.push_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return pieces;
}

size_t CountLineFeeds(std::string_view text)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::string LowerCase(std::string_view text)
{
    std::string lowered(text);
    // The unsigned char parameter matters: tolower is undefined for the negative values that bytes
    // above 0x7F can have as plain char.
    std::ranges::transform(
        lowered, lowered.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

} // namespace kvw
