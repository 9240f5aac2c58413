/*
 * Implements the command-line commands that list the catalogue and show one chip's information.
 * Both parse their arguments with the same function, read from the folders that the context gives
 * for the optional folder, write results to out and warnings to err, and return the exit status.
 */
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "catalog/Catalog.h"
#include "catalog/ChipNames.h"
#include "cli/ChipChoice.h"
#include "cli/Commands.h"

namespace kvw::cli {

namespace {

struct CatalogArgs {
    std::optional<std::string> folder;
    std::vector<std::string> names;
};

// Gives nullopt for an option it does not know; how many names are allowed is left to each
// command.
std::optional<CatalogArgs> ParseCatalogArgs(const std::vector<std::string>& args)
{
    CatalogArgs parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") { // the rest are operands, whatever they begin with
            parsed.names.insert(parsed.names.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        // Without a value, or with an empty one, --folder falls through to the next branch and is
        // refused like an unknown option. If it is given twice, the last one counts.
        if (args[i] == "--folder" && i + 1 < args.size() && !args[i + 1].empty())
            parsed.folder = args[++i];
        else if (args[i].starts_with("--"))
            return std::nullopt;
        else
            parsed.names.push_back(args[i]);
    }
    return parsed;
}

int CatalogUsage(const char* usage, const CliContext& context)
{
    context.err << "usage: kvw7310-cli " << usage << "\n";
    return kExitUsage;
}

int Warn(const Message& warning, const CliContext& context)
{
    context.err << warning.text << "\n";
    return kExitFailed;
}

} // namespace

int RunCatalog(const std::vector<std::string>& args, CliContext& context)
{
    std::optional<CatalogArgs> parsed = ParseCatalogArgs(args);
    if (!parsed || !parsed->names.empty())
        return CatalogUsage(kCatalogUsage, context);
    Catalog catalog = ReadCatalog(context.Folders(parsed->folder));
    // The entries are written before the status is looked at, so a catalogue with a load error
    // still lists what was read, and the command then returns kExitFailed.
    for (const std::string& entry : catalog.entries)
        context.out << entry << "\n";
    if (auto warning = CatalogWarning(catalog.status))
        return Warn(*warning, context);
    return kExitOk;
}

int RunInfo(const std::vector<std::string>& args, CliContext& context)
{
    std::optional<CatalogArgs> parsed = ParseCatalogArgs(args);
    if (!parsed || parsed->names.size() != 1)
        return CatalogUsage(kInfoUsage, context);
    const ProgramFolders folders = context.Folders(parsed->folder);
    // The catalogue's spelling in any case; a chip it does not list is still read by its name.
    const std::string& typed = parsed->names.front();
    const Catalog catalog = ReadCatalog(folders);
    const std::optional<std::string> spelling = CatalogueSpelling(catalog, typed);
    DeviceInformation information = ReadDeviceInformation(folders, spelling.value_or(typed));
    // A size out of range ends here as well as a missing file, so nothing reaches out in either
    // case.
    if (auto warning = InformationWarning(information.status)) {
        const int status = Warn(*warning, context);
        // Names are suggested only if the catalogue did not settle the spelling; for a listed chip
        // the trouble lies in its file.
        if (!spelling)
            TellUnknownChip(catalog, typed, context.err);
        return status;
    }
    // The size in bytes comes first, on a line of its own: 64 KB gives 65536.
    context.out << DeviceSizeBytes(information.sizeKb) << "\n" << information.text;
    // Adds a line break only if the text lacks one, so the output ends with exactly one added at
    // most.
    if (!information.text.ends_with('\n'))
        context.out << "\n";
    return kExitOk;
}

} // namespace kvw::cli
