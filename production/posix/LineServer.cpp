#include "production/LineServer.h"

#include <dlfcn.h>

#include "platform/ProgramStart.h"
#include "production/PasswordHidingConnection.h"

namespace kvw::production {

namespace {

using OpenConnection = SqlConnection* (*)(const char* connectionString);

constexpr const char* kModuleName = "kvw7310-postgres.so";

// The module is looked for beside the program (a build, a portable copy), then in the
// installation's library folder, as seen from the program's. It stays loaded: its connections
// live until the program ends.
struct Module {
    OpenConnection open = nullptr;
    std::string problem; // why there is none
};

Module LoadModule()
{
    const std::string programs = ProgramFolder("");
    std::string problems;
    for (const std::string& place : { programs + kModuleName, programs + KVW_MODULE_DIR "/" + kModuleName }) {
        void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            problems += std::string(problems.empty() ? "" : "; ") + dlerror();
            continue;
        }
        if (auto open = reinterpret_cast<OpenConnection>(dlsym(module, "kvw_open_postgres")))
            return { open, {} };
        problems += std::string(problems.empty() ? "" : "; ") + place + " holds no PostgreSQL connection";
    }
    return { nullptr,
        "the PostgreSQL client of this installation is missing (" + problems
            + "); leave the production store empty to keep the record on this station" };
}

} // namespace

StoreResult<std::unique_ptr<SqlConnection>> ConnectLineServer(const std::string& connectionString)
{
    static const Module module = LoadModule(); // once, on the first call
    if (!module.open)
        return StoreResult<std::unique_ptr<SqlConnection>>::Failure(StoreFailure::Refused, module.problem);
    return std::unique_ptr<SqlConnection>(std::make_unique<PasswordHidingConnection>(
        std::unique_ptr<SqlConnection>(module.open(connectionString.c_str())), connectionString));
}

} // namespace kvw::production
