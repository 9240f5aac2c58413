#include "session/CommandFile.h"

#include <algorithm>

#include "document/ValueText.h"
#include "platform/Prompts.h"
#include "platform/WholeFile.h"

namespace kvw {

namespace {

// One value part per line feed, comments dropped.
std::string JoinValueParts(std::string_view text, size_t lineFeeds)
{
    ValueWalker walker(text);
    std::string joined(walker.NextValuePart());
    walker.NextComment();
    for (size_t i = 1; i < lineFeeds; ++i) {
        joined += walker.NextValuePart();
        walker.NextComment();
    }
    return joined;
}

std::vector<int32_t> SplitValues(std::string_view text)
{
    std::vector<int32_t> values;
    for (std::string_view piece : SplitSkippingEmpty(text, ';'))
        values.push_back(LeadingNumber(piece));
    return values;
}

CommandFile CommandFileFailure(CommandFileStatus status)
{
    return { .status = status, .packet = {}, .sendCount = 0 };
}

std::string_view UsedText(std::string_view text)
{
    text = text.substr(0, kCommandFileLimit);
    return text.substr(0, text.find('\0'));
}

} // namespace

CommandFile ParseCommandFile(std::string_view fileText)
{
    std::string_view text = UsedText(fileText);
    size_t lineFeeds = CountLineFeeds(text);
    std::vector<int32_t> values = SplitValues(JoinValueParts(text, lineFeeds));
    int32_t count = values.empty() ? 0 : values[0];
    // A count below 2 would leave a negative number of bytes to send.
    if (count < 2 || static_cast<size_t>(count) + 2 != lineFeeds)
        return CommandFileFailure(CommandFileStatus::BadFormat);

    constexpr size_t kFirstByte = 3; // past the count and the two header values
    CommandFile file { .status = CommandFileStatus::Loaded,
        .packet = std::vector<uint8_t>(static_cast<size_t>(count)),
        .sendCount = count - 2 };
    for (size_t i = 0; i < file.packet.size(); ++i) {
        size_t position = kFirstByte + i;
        file.packet[i] = position < values.size() ? static_cast<uint8_t>(values[position]) : 0;
    }
    return file;
}

CommandFile ReadCommandFile(const std::string& path)
{
    std::optional<std::string> text = ReadWholeFile(path);
    if (!text)
        return CommandFileFailure(CommandFileStatus::CannotOpen);
    return ParseCommandFile(*text);
}

CommandFileStatus LoadCommandFile(
    const std::string& path, std::span<uint8_t> destination, Prompts& prompts, size_t& sendCount)
{
    CommandFile file = ReadCommandFile(path);
    switch (file.status) {
    case CommandFileStatus::CannotOpen:
        prompts.Show({ .text = "Open Command File FAIL!" });
        return file.status;
    case CommandFileStatus::BadFormat:
        prompts.Show({ .text = "The Format is FAIL!" });
        return file.status;
    case CommandFileStatus::Loaded:
        break;
    }
    std::copy_n(file.packet.begin(), std::min(file.packet.size(), destination.size()), destination.begin());
    sendCount = static_cast<size_t>(file.sendCount);
    return file.status;
}

} // namespace kvw
