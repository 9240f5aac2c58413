/*
 * Accepts either no arguments or exactly --folder with a non-empty value; folder is set only in
 * the latter case.
 */
#include "cli/FolderOption.h"

namespace kvw::cli {

bool ParseFolderOption(const std::vector<std::string>& args, std::optional<std::string>& folder)
{
    if (args.empty())
        return true;
    if (args.size() != 2 || args[0] != "--folder" || args[1].empty())
        return false;
    folder = args[1];
    return true;
}

} // namespace kvw::cli
