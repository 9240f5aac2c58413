#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvw {

// The program's text files keep values before "//" and a comment after it, up to the line
// feed. The walk takes a value part and a comment in turn; once the text is used up every
// further piece is empty.
class ValueWalker {
public:
    explicit ValueWalker(std::string_view text)
        : rest_(text)
    {
    }

    // Skips any '/' at the cursor, then takes the text up to the next '/' and moves past it.
    std::string_view NextValuePart();

    // Skips any line feeds at the cursor, then takes the text up to the next line feed.
    std::string_view NextComment();

    // True once no text is left: every further piece is empty.
    bool AtEnd() const { return usedUp_ || rest_.empty(); }

private:
    std::string_view TakeUpTo(char separator);

    std::string_view rest_;
    bool usedUp_ = false;
};

// The leading decimal number of a text, as C's atoi reads it: leading white space, an optional
// sign, digits up to the first non-digit; no digits give 0. Wraps in 32 bits instead of
// overflowing.
int32_t LeadingNumber(std::string_view text);

// The non-empty pieces between separators: a run of separators splits like one, as strtok does.
std::vector<std::string_view> SplitSkippingEmpty(std::string_view text, char separator);

// Number of line feeds in a text.
size_t CountLineFeeds(std::string_view text);

// The text with its letters in lower case, for names compared without letter case.
std::string LowerCase(std::string_view text);

} // namespace kvw
