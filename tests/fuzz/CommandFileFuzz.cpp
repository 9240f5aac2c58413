#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "session/CommandFile.h"
#include "tests/fuzz/PlainNumber.h"

namespace {

// The rules read a second time, plainly and character by character: the used text, the walk of
// value parts and comments, the values between semicolons, the count check and the packet.
class PlainReader {
public:
    kvw::CommandFile Read(std::string_view file)
    {
        std::string text;
        for (size_t i = 0; i < file.size() && i < 500 && file[i] != '\0'; ++i)
            text += file[i];
        size_t lineFeeds = 0;
        for (char c : text)
            lineFeeds += c == '\n' ? 1 : 0;

        size_t cursor = 0;
        std::string valueText = TakeUpTo(text, cursor, '/');
        TakeUpTo(text, cursor, '\n');
        for (size_t i = 1; i < lineFeeds; ++i) {
            valueText += TakeUpTo(text, cursor, '/');
            TakeUpTo(text, cursor, '\n');
        }

        std::vector<int32_t> values;
        std::string piece;
        for (char c : valueText + ';') {
            if (c != ';') {
                piece += c;
            } else if (!piece.empty()) {
                values.push_back(kvw::fuzz::PlainLeadingNumber(piece));
                piece.clear();
            }
        }
        int64_t count = values.empty() ? 0 : values[0];
        if (count < 2 || count != static_cast<int64_t>(lineFeeds) - 2)
            return { kvw::CommandFileStatus::BadFormat, {}, 0 };
        kvw::CommandFile read { kvw::CommandFileStatus::Loaded, {}, static_cast<int>(count - 2) };
        for (int64_t i = 0; i < count; ++i) {
            size_t position = static_cast<size_t>(3 + i);
            read.packet.push_back(position < values.size() ? static_cast<uint8_t>(values[position] & 0xFF) : 0);
        }
        return read;
    }

private:
    // Skips the separators at the cursor, takes the text up to the next one and moves past it;
    // the end of the text ends the piece and uses the text up.
    static std::string TakeUpTo(const std::string& text, size_t& cursor, char separator)
    {
        while (cursor < text.size() && text[cursor] == separator)
            ++cursor;
        std::string piece;
        while (cursor < text.size() && text[cursor] != separator)
            piece += text[cursor++];
        if (cursor < text.size())
            ++cursor;
        return piece;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<char> bytes(data, data + size);
    const std::string_view text(bytes.data(), bytes.size());
    const kvw::CommandFile fast = kvw::ParseCommandFile(text);
    const kvw::CommandFile plain = PlainReader().Read(text);
    if (fast.status != plain.status || fast.packet != plain.packet || fast.sendCount != plain.sendCount)
        std::abort();
    return 0;
}
