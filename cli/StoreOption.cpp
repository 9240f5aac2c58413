/*
 * Settles which line server a station uses and checks that choice. StationServer() resolves it
 * from the option and the settings folder, and ChosenStoreIsSound() then tells a malformed address
 * on err, prefixed with where it was named.
 */
#include "cli/StoreOption.h"

#include "production/StoreAddress.h"
#include "production/StoreSecrets.h"

namespace kvw::cli {

void WarnOfPasswordOnCommandLine(const std::optional<std::string>& store, CliContext& context)
{
    // The warning does not stop the run.
    if (store && production::HoldsPassword(*store))
        context.err << "kvw7310-cli: warning: the password in --store can be read by other users of this computer in "
                       "its list of processes; keep it in ~/.pgpass, PGPASSFILE, a service file or PGPASSWORD\n";
}

production::ServerChoice StationServer(
    const std::optional<std::string>& store, const std::optional<std::string>& folder, const CliContext& context)
{
    return production::ChooseStationServer(store, context.Folders(folder).settings);
}

bool ChosenStoreIsSound(const production::ServerChoice& chosen, CliContext& context)
{
    // An empty connection means that no server was chosen, so there is no address to check.
    if (chosen.namedBy == "--store" || chosen.connection.empty())
        return true;
    std::string problem = production::StoreAddressProblem(chosen.connection);
    if (problem.empty())
        return true;
    context.err << "kvw7310-cli: " << chosen.namedBy << ": " << problem << "\n";
    return false;
}

} // namespace kvw::cli
