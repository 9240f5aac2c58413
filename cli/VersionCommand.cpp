#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/ProgramVersion.h"
#include "cli/Commands.h"

namespace kvw::cli {

int RunVersion(const std::vector<std::string>& args, CliContext& context)
{
    std::optional<std::string> folder;
    if (args.size() == 2 && args[0] == "--folder")
        folder = args[1];
    else if (!args.empty()) {
        context.err << "usage: kvw7310-cli " << kVersionUsage << "\n";
        return kExitUsage;
    }
    context.out << "kvw7310-cli " << kProgramVersion << "\n" << DescribeFolders(context.Folders(folder));
    return kExitOk;
}

} // namespace kvw::cli
