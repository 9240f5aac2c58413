#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli/CliCommand.h"
#include "cli/Commands.h"

namespace {

using kvw::cli::CliCommand;

// One row per subcommand; each lives in its own source file, declared in cli/Commands.h.
const std::vector<CliCommand> kCommands{
    {"catalog", kvw::cli::kCatalogUsage, kvw::cli::RunCatalog},
    {"info", kvw::cli::kInfoUsage, kvw::cli::RunInfo},
    {"hex2bin", kvw::cli::kHex2BinUsage, kvw::cli::RunHex2Bin},
};

std::string ExecutableFolder(const char* argv0)
{
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        self = std::filesystem::absolute(argv0);
    return self.parent_path().string() + "/";
}

void PrintUsage(std::ostream& stream)
{
    stream << "usage: kvw7310-cli COMMAND [ARGS]\n";
    for (const auto& command : kCommands)
        stream << "  kvw7310-cli " << command.usage << "\n";
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        PrintUsage(std::cerr);
        return kvw::cli::kExitUsage;
    }
    if (args[0] == "--help" || args[0] == "-h") {
        PrintUsage(std::cout);
        return kvw::cli::kExitOk;
    }
    kvw::cli::CliContext context{ExecutableFolder(argv[0]), std::cout, std::cerr};
    for (const auto& command : kCommands) {
        if (args[0] == command.name)
            return command.run({args.begin() + 1, args.end()}, context);
    }
    std::cerr << "kvw7310-cli: unknown command '" << args[0] << "'\n";
    PrintUsage(std::cerr);
    return kvw::cli::kExitUsage;
}
