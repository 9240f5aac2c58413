/*
 * Lets a test call a command function directly, in a temporary folder with its own catalogue,
 * database and simulated device. SetUp links the simulator under ports/ before a command asks for
 * COM1; a derived fixture that adds ports calls this SetUp first. Output goes to string streams,
 * so a test gets it as text together with the returned status.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliCommand.h"
#include "production/SqlStore.h"
#include "production/SqliteConnection.h"
#include "sim/WriterSim.h"
#include "tests/support/TempFolder.h"

namespace kvw::test {

struct CliRunResult {
    int status;
    std::string out;
    std::string err;
};

// A kvw7310-cli command run in-process in a folder holding the sample catalogue, with a
// simulated Writer linked as COM1.
class CliRunFixture : public ::testing::Test {
protected:
    using Command = int (*)(const std::vector<std::string>&, cli::CliContext&);

    void SetUp() override
    {
        folder.CopySampleData();
        sim = std::make_unique<sim::WriterSim>(
            sim::SimConfig { .programFolder = folder.path(), .chipName = "KV16A08" });
        ASSERT_TRUE(sim->Start());
        ASSERT_TRUE(sim->LinkAs(folder.File("ports/COM1")));
    }

    CliRunResult RunCommand(Command command, const std::vector<std::string>& args)
    {
        std::ostringstream out;
        std::ostringstream err;
        cli::CliContext context { [this] { return folder.Folders(); }, out, err };
        int status = command(args, context);
        return { status, out.str(), err.str() };
    }

    // The rows of the folder's own Production.db, oldest first.
    std::vector<production::ProductionRow> StationRows()
    {
        production::SqliteConnection connection(folder.File("Production.db"));
        production::SqlStore store(connection);
        auto rows = store.Rows({});
        EXPECT_TRUE(rows.ok()) << rows.text();
        // value() is taken just when the read succeeded; a failure is already noted above and
        // gives an empty list.
        return rows.ok() ? rows.value() : std::vector<production::ProductionRow> {};
    }

    static bool Contains(const std::string& text, const std::string& part)
    {
        return text.find(part) != std::string::npos;
    }

    // Declared before sim, so that the simulator is destroyed first, while its folder object still
    // exists.
    TempFolder folder;
    std::unique_ptr<sim::WriterSim> sim;
};

} // namespace kvw::test
