/*
 * Prints the program's version and a description of the folders it uses to out; arguments that
 * ParseFolderOption turns down get a usage line on err and kExitUsage instead.
 */
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/ProgramVersion.h"
#include "cli/Commands.h"
#include "cli/FolderOption.h"

namespace kvw::cli {

int RunVersion(const std::vector<std::string>& args, CliContext& context)
{
    std::optional<std::string> folder;
    if (!ParseFolderOption(args, folder)) {
        context.err << "usage: kvw7310-cli " << kVersionUsage << "\n";
        return kExitUsage;
    }
    context.out << "kvw7310-cli " << kProgramVersion << "\n" << DescribeFolders(context.Folders(folder));
    return kExitOk;
}

} // namespace kvw::cli
