// kvw7310-cli store init: the line server's tables created, or brought up to this version, by
// its administrator, so that the stations' role needs no right to change them.

#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/StoreOption.h"
#include "production/LineServer.h"
#include "production/ProductionDatabase.h"
#include "production/SqlStore.h"
#include "production/StoreAddress.h"
#include "production/StoreSecrets.h"

namespace kvw::cli {

int RunStore(const std::vector<std::string>& args, CliContext& context)
{
    // The options come first, spelled out, then the operands: the one operand is "init".
    std::optional<std::string> option;
    std::vector<std::string> operands;
    bool wellFormed = true;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--store" && i + 1 < args.size())
            option = args[++i];
        else if (args[i].starts_with("-") && args[i] != "--")
            wellFormed = false;
        else if (args[i] != "--")
            operands.push_back(args[i]);
    }
    bool init = wellFormed && operands == std::vector<std::string> { "init" };
    std::string connection = production::ChosenServerConnection(option);
    std::string problem = connection.empty() ? "store init needs the line's server: --store or "
            + std::string(production::kStoreEnvironmentVariable) + " (a station's own Production.db sets itself up)"
                                             : production::StoreAddressProblem(connection);
    if (!init || !problem.empty()) {
        if (init)
            context.err << "kvw7310-cli: " << problem << "\n";
        context.err << "usage: kvw7310-cli " << kStoreUsage << "\n";
        return kExitUsage;
    }
    WarnOfPasswordOnCommandLine(option, context);
    auto server = production::ConnectLineServer(connection);
    if (!server.ok()) {
        context.err << "kvw7310-cli: " << server.text() << "\n";
        return kExitFailed;
    }
    production::SqlStore store(*server.value());
    production::StoreStatus done = store.Initialize();
    if (!done.ok()) {
        context.err << "kvw7310-cli: the production record could not be set up: " << done.text() << "\n";
        return kExitFailed;
    }
    context.out << "the production record on " << production::ShownConnection(connection) << " is up to date\n";
    return kExitOk;
}

} // namespace kvw::cli
