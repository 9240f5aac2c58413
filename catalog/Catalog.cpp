/*
 * Turns the catalogue and the chips' information files into values that the dialogs and commands
 * can use. Both parsers first cut the text to its size limit and then at a zero byte; the
 * catalogue reader also turns CR LF into LF beforehand. Reading from several folders parses each
 * one and merges the lists, with one status for the whole. Problems are returned as a status
 * beside whatever could be read, and the functions at the end turn a status or a chip name into
 * the message to show.
 */
#include "catalog/Catalog.h"

#include <algorithm>

#include "document/ChipSize.h"
#include "document/ValueText.h"
#include "platform/WholeFile.h"

namespace kvw {

namespace {

// Text mode drops the carriage return of every CR LF pair, before the 500 bytes are counted.
std::string TextMode(std::string_view bytes)
{
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Only a CR directly before an LF goes: "A\r\nB" becomes "A\nB", while a lone CR or one in
        // the last byte stays.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        text += bytes[i];
    }
    return text;
}

std::string_view UpToZero(std::string_view text)
{
    // Without a zero byte, find gives npos and the whole text is kept.
    return text.substr(0, text.find('\0'));
}

std::string JoinFirstLines(std::string_view text, size_t lineFeeds)
{
    std::vector<std::string_view> lines = SplitSkippingEmpty(text, '\n');
    // At least one line is taken, even from text without a line feed, and never more than there
    // are. The lines are joined without a separator, since the semicolons already part the names.
    size_t taken = std::min(std::max<size_t>(lineFeeds, 1), lines.size());
    std::string joined;
    for (size_t i = 0; i < taken; ++i)
        joined += lines[i];
    return joined;
}

// A sorted list box: letter case does not order, except between names that differ only in it.
void SortLikeListBox(std::vector<std::string>& entries)
{
    // Comparing the original spelling on a tie gives names that differ only in case a fixed order,
    // whatever order they arrived in.
    std::ranges::stable_sort(entries, [](const std::string& a, const std::string& b) {
        std::string lowerA = LowerCase(a);
        std::string lowerB = LowerCase(b);
        return lowerA != lowerB ? lowerA < lowerB : a < b;
    });
}

Message WarningMessage(const char* text)
{
    return { .text = text, .caption = kCaptionWarning, .icon = MessageIcon::Information };
}

} // namespace

Catalog ParseCatalog(std::string_view fileText)
{
    std::string_view text = UpToZero(fileText.substr(0, kCatalogFileLimit));
    size_t lineFeeds = CountLineFeeds(text);
    std::string joined = JoinFirstLines(text, lineFeeds);
    std::vector<std::string_view> fields = SplitSkippingEmpty(joined, ';');
    auto fieldAt = [&](size_t index) { return index < fields.size() ? std::string(fields[index]) : std::string(); };

    // One entry for up to two line feeds, one per line feed but the last beyond that.
    size_t entryCount = lineFeeds >= 3 ? lineFeeds - 1 : 1;
    // The end mark has to be the field right after the last entry. "A;\nB;\nend;\n" has three line
    // feeds, so two entries are read and field 2 is "end". If the size limit cuts the mark off,
    // the status is LoadStatusError.
    Catalog catalog { .status = fieldAt(entryCount) == "end" ? CatalogStatus::Ok : CatalogStatus::LoadStatusError,
        .entries = {} };
    for (size_t i = 0; i < entryCount; ++i)
        catalog.entries.push_back(fieldAt(i));
    SortLikeListBox(catalog.entries);
    return catalog;
}

Catalog ReadCatalog(const std::string& folder)
{
    std::optional<std::string> bytes = ReadWholeFile(folder + kCatalogFileName);
    if (!bytes)
        return { .status = CatalogStatus::CannotOpen, .entries = {} };
    return ParseCatalog(TextMode(*bytes));
}

Catalog ReadCatalog(const ProgramFolders& folders)
{
    // The first folder is the base of the merge, so the list of folders must not be empty.
    const std::vector<std::string> sources = folders.ChipFolders();
    Catalog merged = ReadCatalog(sources.front());
    for (size_t i = 1; i < sources.size(); ++i) {
        Catalog own = ReadCatalog(sources[i]);
        if (own.status == CatalogStatus::CannotOpen)
            continue;
        // One readable catalogue is enough: a missing first one no longer counts as an error.
        if (merged.status == CatalogStatus::CannotOpen)
            merged.status = CatalogStatus::Ok;
        // A load error in a later folder replaces an Ok, but a later Ok does not clear an earlier
        // error.
        if (own.status != CatalogStatus::Ok)
            merged.status = own.status;
        for (std::string& entry : own.entries) {
            // The comparison is exact, so names that differ only in case are both kept.
            if (std::find(merged.entries.begin(), merged.entries.end(), entry) == merged.entries.end())
                merged.entries.push_back(std::move(entry));
        }
    }
    // The added chips stand at the end of the list until this sort.
    SortLikeListBox(merged.entries);
    return merged;
}

DeviceInformation ParseDeviceInformation(std::string_view fileText)
{
    std::string_view text = UpToZero(fileText.substr(0, kCatalogFileLimit));
    // The number ends at the next 'K' or at any other non-digit alike.
    std::string_view sizeText = text.substr(std::min(text.find_first_not_of('K'), text.size()));
    // Leading 'K's were skipped above; a text of nothing but 'K's leaves an empty string here.
    int32_t sizeKb = LeadingNumber(sizeText);
    return { .status = DeviceSizeBytes(sizeKb) != 0 ? InformationStatus::Ok : InformationStatus::SizeOutOfRange,
        .text = std::string(text),
        .sizeKb = sizeKb };
}

DeviceInformation ReadDeviceInformation(const std::string& folder, const std::string& name)
{
    std::optional<std::string> bytes = ReadWholeFile(folder + name + ".inf");
    if (!bytes)
        return { .status = InformationStatus::CannotOpen, .text = {}, .sizeKb = 0 };
    return ParseDeviceInformation(*bytes);
}

DeviceInformation ReadDeviceInformation(const ProgramFolders& folders, const std::string& name)
{
    return ReadDeviceInformation(folders.FolderOfChip(name), name);
}

uint32_t DeviceSizeBytes(int32_t sizeKb)
{
    // The product is formed in 64 bits because 2,097,152 KB would already overflow 32 signed bits.
    // A result of 0 serves callers as the sign of an unusable size.
    int64_t bytes = int64_t { sizeKb } * 1024;
    return IsAddressableChipSize(bytes) ? static_cast<uint32_t>(bytes) : 0;
}

std::optional<Message> CatalogWarning(CatalogStatus status)
{
    switch (status) {
    case CatalogStatus::CannotOpen:
        return WarningMessage("System can't be initialize ");
    case CatalogStatus::LoadStatusError:
        return WarningMessage("Load Status Error!");
    case CatalogStatus::Ok:
        break;
    }
    return std::nullopt;
}

std::optional<Message> InformationWarning(InformationStatus status)
{
    if (status == InformationStatus::Ok)
        return std::nullopt;
    // A missing file and a size out of range give the same message.
    return DeviceInformationWarning();
}

std::optional<Message> AdaptorBoardAdvice(std::string_view deviceName)
{
    struct Advice {
        std::string_view chip;
        const char* text;
    };
    static constexpr const char* kFlashBoard = "Please used with Kelvora flash  adaptor board";
    static constexpr Advice kAdvice[] = {
        { "TQ41A30014R", kFlashBoard },
        { "TQ41A30012R", kFlashBoard },
        { "TQ41A30011R", kFlashBoard },
        { "TQ41A20014R", kFlashBoard },
        { "TQ41A20012R", kFlashBoard },
        { "TQ41A20011R", kFlashBoard },
        { "TQ512031", "Please used with KVW2205 adaptor board \nRemove J7 and J9 conector(only for KVW7310 P3K2 PCB)" },
    };
    // The match is exact, including case, so the name has to be in the catalogue's spelling.
    const auto* match = std::ranges::find(kAdvice, deviceName, &Advice::chip);
    if (match == std::end(kAdvice))
        return std::nullopt;
    return Message { .text = match->text, .caption = kCaptionSystem, .icon = MessageIcon::Warning };
}

} // namespace kvw
