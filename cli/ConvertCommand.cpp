#include <charconv>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Commands.h"
#include "files/FirmwareImage.h"
#include "platform/WholeFile.h"

namespace kvw::cli {

namespace {

struct ConvertArgs {
    std::string input;
    std::string output;
    uint8_t fill = 0xFF;
    uint32_t limit = 16777216;
    std::optional<uint64_t> base;
};

// The whole text must be the number, nothing before or after it.
template <typename Number> std::optional<Number> ParseWhole(const std::string& text, int base)
{
    Number value {};
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value, base);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::optional<ConvertArgs> ParseConvertArgs(const std::vector<std::string>& args)
{
    ConvertArgs parsed;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--") { // the rest are operands, whatever they begin with
            files.insert(files.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        if (args[i] == "--fill" && hasValue) {
            auto fill = ParseWhole<uint8_t>(args[++i], 16);
            if (!fill)
                return std::nullopt;
            parsed.fill = *fill;
        } else if (args[i] == "--limit" && hasValue) {
            auto limit = ParseWhole<uint32_t>(args[++i], 10);
            if (!limit)
                return std::nullopt;
            parsed.limit = *limit;
        } else if (args[i] == "--base" && hasValue) {
            parsed.base = ParseBaseAddress(args[++i]);
            if (!parsed.base)
                return std::nullopt;
        } else if (args[i].starts_with("--")) {
            return std::nullopt;
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.size() != 2)
        return std::nullopt;
    parsed.input = files[0];
    parsed.output = files[1];
    return parsed;
}

} // namespace

int RunConvert(const std::vector<std::string>& args, CliContext& context)
{
    std::optional<ConvertArgs> parsed = ParseConvertArgs(args);
    if (!parsed) {
        context.err << "usage: kvw7310-cli " << kConvertUsage << "\n";
        return kExitUsage;
    }
    FirmwareImage converted
        = ReadFirmwareImage(parsed->input, { .limit = parsed->limit, .fill = parsed->fill, .base = parsed->base });
    if (converted.status != ImageStatus::Loaded) {
        context.err << converted.message << "\n";
        return converted.status == ImageStatus::OutOfMemory ? kExitFailed : kExitRejected;
    }
    // OUTPUT is either the whole image or what it was before, whatever stops the program. It is
    // not synced to the disk, as objcopy and srec_cat do not sync theirs: the sync would double
    // the time of a large image, and the image is made again from INPUT, which stays. A power
    // loss within seconds of the conversion may leave a new OUTPUT empty (which every reader of
    // ours refuses as a file with no data) or short.
    const std::string_view bytes(reinterpret_cast<const char*>(converted.image.data()), converted.image.size());
    if (!ReplaceWholeFile(parsed->output, bytes, Replacement::Atomic)) {
        context.err << "kvw7310-cli: can't write " << parsed->output << "\n";
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace kvw::cli
