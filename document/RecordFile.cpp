#include "document/RecordFile.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "document/ValueText.h"

namespace kvw {

namespace {

constexpr int32_t kItemCount = 13;

// The items in the order of their lines; Device Fuse Size comes before Device Size.
template <typename Items, typename Visit> void ForEachItem(Items& items, Visit visit)
{
    visit(items.comPort, "COM PORT");
    visit(items.filePath, "File Path");
    visit(items.deviceName, "Device Name");
    visit(items.deviceInformation, "Device Information");
    visit(items.deviceFuseSize, "Device Fuse Size");
    visit(items.deviceSize, "Device Size");
    visit(items.autoFunction, "Auto Function");
    visit(items.autoContent, "Auto Content");
    visit(items.bufferSize, "Buffer Size");
    visit(items.bufferSum, "Buffer Sum");
    visit(items.bufferStartAddress, "Buffer Start Address");
    visit(items.bufferEndAddress, "Buffer End Address");
    visit(items.fileNumber, "File Number");
}

// The reader splits the text at '/' and ';', so a text value cannot hold them as they are: the
// writer puts "%2F" for '/', "%3B" for ';' and "%25" for the '%' of the escape itself. A value
// without these three characters is written unchanged. The reader decodes exactly these three
// sequences and keeps any other '%' as it stands.
struct EscapeCode {
    char plain;
    std::string_view code;
};
constexpr EscapeCode kEscapes[] = { { '%', "%25" }, { '/', "%2F" }, { ';', "%3B" } };

std::string Escape(std::string_view text)
{
    std::string escaped;
    for (char c : text) {
        const auto* escape = std::ranges::find(kEscapes, c, &EscapeCode::plain);
        if (escape != std::end(kEscapes))
            escaped += escape->code;
        else
            escaped += c;
    }
    return escaped;
}

std::string Unescape(std::string_view text)
{
    std::string plain;
    while (!text.empty()) {
        const auto* escape
            = std::ranges::find_if(kEscapes, [&](const EscapeCode& e) { return text.starts_with(e.code); });
        if (escape != std::end(kEscapes)) {
            plain += escape->plain;
            text.remove_prefix(escape->code.size());
        } else {
            plain += text.front();
            text.remove_prefix(1);
        }
    }
    return plain;
}

// Numbers are written as signed decimals, so an unsigned value above 2^31 appears negative and
// reads back to the same 32 bits.
std::string ToRecordText(const std::string& value)
{
    return Escape(value);
}

std::string ToRecordText(int32_t value)
{
    return std::to_string(value);
}

std::string ToRecordText(uint32_t value)
{
    return std::to_string(static_cast<int32_t>(value));
}

void FromRecordText(std::string_view piece, std::string& value)
{
    value = Unescape(piece);
}

void FromRecordText(std::string_view piece, int32_t& value)
{
    value = LeadingNumber(piece);
}

void FromRecordText(std::string_view piece, uint32_t& value)
{
    value = static_cast<uint32_t>(LeadingNumber(piece));
}

// The first value part and then up to count further value parts, comments dropped. Text values
// may span several lines: only the '/' characters bound a value part.
std::string JoinValueParts(std::string_view text)
{
    ValueWalker walker(text);
    std::string joined(walker.NextValuePart());
    walker.NextComment();
    for (int32_t left = LeadingNumber(joined); left > 0 && !walker.AtEnd(); --left) {
        std::string_view part = walker.NextValuePart();
        walker.NextComment();
        joined += part;
        if (part == "end")
            break;
    }
    return joined;
}

std::vector<std::string_view> SplitAtSemicolons(std::string_view text)
{
    std::vector<std::string_view> pieces;
    for (size_t end; (end = text.find(';')) != std::string_view::npos; text.remove_prefix(end + 1))
        pieces.push_back(text.substr(0, end));
    pieces.push_back(text);
    return pieces;
}

} // namespace

ParsedRecord ParseRecord(std::string_view text)
{
    std::string joined = JoinValueParts(text);
    std::vector<std::string_view> pieces = SplitAtSemicolons(joined);
    auto pieceAt = [&](size_t index) { return index < pieces.size() ? pieces[index] : std::string_view(); };

    ParsedRecord parsed;
    size_t next = 1; // the first piece is the count
    ForEachItem(parsed.items, [&](auto& value, const char*) { FromRecordText(pieceAt(next++), value); });
    parsed.formatOk = pieceAt(next) == "end";
    return parsed;
}

std::string FormatRecord(const RecordItems& items)
{
    std::string text = std::to_string(kItemCount + 1) + ";//Total Items\n";
    ForEachItem(
        items, [&](const auto& value, const char* label) { text += ToRecordText(value) + ";//" + label + "\n"; });
    return text + "end;//Check Symbo\n";
}

} // namespace kvw
