#include "cli/StoreOption.h"

#include "production/StoreSecrets.h"

namespace kvw::cli {

void WarnOfPasswordOnCommandLine(const std::optional<std::string>& store, CliContext& context)
{
    if (store && production::HoldsPassword(*store))
        context.err << "kvw7310-cli: warning: the password in --store can be read by other users of this computer in "
                       "its list of processes; keep it in ~/.pgpass, PGPASSFILE, a service file or PGPASSWORD\n";
}

} // namespace kvw::cli
