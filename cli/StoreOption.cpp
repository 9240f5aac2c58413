#include "cli/StoreOption.h"

#include "production/ProductionDatabase.h"
#include "production/StoreAddress.h"
#include "production/StoreSecrets.h"

namespace kvw::cli {

void WarnOfPasswordOnCommandLine(const std::optional<std::string>& store, CliContext& context)
{
    if (store && production::HoldsPassword(*store))
        context.err << "kvw7310-cli: warning: the password in --store can be read by other users of this computer in "
                       "its list of processes; keep it in ~/.pgpass, PGPASSFILE, a service file or PGPASSWORD\n";
}

bool EnvironmentStoreIsSound(const std::optional<std::string>& store, CliContext& context)
{
    std::string chosen = production::ChosenServerConnection(store);
    if (store || chosen.empty())
        return true;
    std::string problem = production::StoreAddressProblem(chosen);
    if (problem.empty())
        return true;
    context.err << "kvw7310-cli: " << production::kStoreEnvironmentVariable << ": " << problem << "\n";
    return false;
}

} // namespace kvw::cli
