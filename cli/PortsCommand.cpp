// kvw7310-cli ports: the serial ports a --port value can name, with what the system says of them.

#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/FolderOption.h"
#include "platform/PortNames.h"
#include "platform/SerialDevices.h"

namespace fs = std::filesystem;

namespace kvw::cli {

namespace {

std::string OrDash(const std::string& text)
{
    return text.empty() ? "-" : text;
}

void PrintRow(std::ostream& out, std::optional<int> port, const SerialDevice& device)
{
    // Each row has six tab-separated fields in the order of the header in RunPorts(); an unknown
    // port or an empty text after the path becomes "-", so that columns do not look missing.
    out << (port ? "COM" + std::to_string(*port) : "-") << '\t' << device.path << '\t' << OrDash(device.byIdPath)
        << '\t' << OrDash(device.description) << '\t' << OrDash(device.usbId) << '\t' << OrDash(device.serialNumber)
        << '\n';
}

// The ports/ links whose device the system does not list, such as a simulated Writer's terminal.
void PrintOtherLinks(std::ostream& out, const ProgramFolders& folders, const std::set<std::string>& listed)
{
    const PortNames names(folders.settings);
    for (int port = 1; port <= PortNames::kHighestPort; ++port) {
        const fs::path link = folders.settings + "ports/COM" + std::to_string(port);
        std::error_code error;
        // The error_code overload returns false instead of throwing, so a COM number without a
        // link is simply passed over.
        if (!fs::is_symlink(link, error))
            continue;
        // Resolved to the real path, so that it can be compared with the paths in listed. A link
        // whose target is gone sets error and is left out.
        const fs::path device = fs::canonical(link, error);
        if (error || listed.contains(device.string()))
            continue;
        PrintRow(out, port, { .path = device.string(), .description = "linked as " + link.string() });
    }
}

} // namespace

// The system's devices are printed first and their paths remembered, so that PrintOtherLinks()
// adds just the links that lead elsewhere. Malformed arguments end with the usage on err before
// anything goes to out.
int RunPorts(const std::vector<std::string>& args, CliContext& context)
{
    std::optional<std::string> folder;
    if (!ParseFolderOption(args, folder)) {
        context.err << "usage: kvw7310-cli " << kPortsUsage << "\n";
        return kExitUsage;
    }
    const ProgramFolders folders = context.Folders(folder);
    const PortNames names(folders.settings);
    context.out << "COM\tDEVICE\tBY-ID\tDESCRIPTION\tUSB-ID\tSERIAL\n";
    std::set<std::string> listed;
    for (const SerialDevice& device : ListSerialDevices()) {
        PrintRow(context.out, names.PortOf(device.path), device);
        listed.insert(device.path);
    }
    PrintOtherLinks(context.out, folders, listed);
    return kExitOk;
}

} // namespace kvw::cli
