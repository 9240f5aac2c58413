// The build already refuses an include against the direction of the layers; this walk of the
// sources is the second guard, and the table below is the one place where the arrows are written.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each folder and the folders its files may include, besides its own.
const std::map<std::string, std::set<std::string>> kAllowed {
    { "platform", {} },
    { "document", { "platform" } },
    { "files", { "document", "platform" } },
    { "catalog", { "document", "platform" } },
    { "link", { "platform" } },
    { "session", { "link", "document", "files", "platform" } },
    { "ops", { "session", "link", "document", "files", "platform" } },
    { "app", { "ops", "session", "link", "document", "files", "platform" } },
    { "gang", { "app", "ops", "session", "link", "document", "files", "platform" } },
    { "production", { "gang", "app", "ops", "session", "link", "document", "files", "platform" } },
    { "job", { "production", "gang", "app", "ops", "session", "link", "catalog", "document", "files", "platform" } },
    { "sim", { "session", "link", "catalog", "document", "files", "platform" } },
    { "cli",
        { "job", "gang", "production", "app", "ops", "session", "link", "catalog", "document", "files", "platform" } },
    { "ui",
        { "job", "gang", "production", "app", "ops", "session", "link", "catalog", "document", "files", "platform" } },
};

// Folders above every layer, or outside the program.
const std::set<std::string> kUnchecked { "tests", "bench", "data", "res", "scripts" };

// The folder a line's quoted include names, if it is an include of the repository's own.
std::optional<std::string> IncludedFolder(const std::string& line)
{
    // Anchored to the start of the line, so an include that is commented out does not count. The
    // slash is required, which leaves out files named without a folder, and the quote leaves out
    // system headers. It is static because building a regex is slow and this runs for every line
    // of the sources.
    static const std::regex include(R"(^\s*#\s*include\s*"([A-Za-z0-9_]+)/)");
    std::smatch match;
    if (!std::regex_search(line, match, include))
        return std::nullopt;
    return match[1].str();
}

// Files with another extension are not read, so an include in one of them goes unseen.
bool IsSource(const fs::path& path)
{
    return path.extension() == ".cpp" || path.extension() == ".h";
}

// Lets folders without C++ files do without a row in the table. The search stops at the first
// source it meets.
bool HasSources(const fs::path& folder)
{
    return std::ranges::any_of(fs::recursive_directory_iterator(folder),
        [](const fs::directory_entry& entry) { return entry.is_regular_file() && IsSource(entry.path()); });
}

// Pins down what counts as an include before the walk relies on it: a pattern that matched nothing
// would let the walk pass with no violation found.
TEST(LayerIncludes, ReadsTheFolderOfAQuotedInclude)
{
    EXPECT_EQ(IncludedFolder("#include \"session/WriterEngine.h\""), "session");
    EXPECT_EQ(IncludedFolder("  #  include \"app/WriterApp.h\" // why"), "app");
    EXPECT_EQ(IncludedFolder("#include <gtest/gtest.h>"), std::nullopt);
    EXPECT_EQ(IncludedFolder("#include \"Local.h\""), std::nullopt);
    EXPECT_EQ(IncludedFolder("// #include \"app/WriterApp.h\""), std::nullopt);
}

TEST(LayerIncludes, EveryIncludeFollowsAnArrow)
{
    // Violations are gathered rather than asserted one by one, so a single run lists them all.
    std::vector<std::string> wrong;
    for (const fs::directory_entry& top : fs::directory_iterator(KVW_SOURCE_DIR)) {
        std::string folder = top.path().filename().string();
        // The order of the conditions matters: HasSources opens the path as a folder and would
        // throw for a plain file, so is_directory has to be tested first. The walk of the tree
        // also comes last because it costs the most.
        if (!top.is_directory() || folder.starts_with('.') || folder.starts_with("build") || kUnchecked.contains(folder)
            || !HasSources(top.path()))
            continue;
        auto allowed = kAllowed.find(folder);
        // A new folder with sources fails the test until someone decides which layers it may
        // include.
        if (allowed == kAllowed.end()) {
            wrong.push_back(folder + "/ has no row in the table of layers");
            continue;
        }
        for (const fs::directory_entry& file : fs::recursive_directory_iterator(top.path())) {
            if (!file.is_regular_file() || !IsSource(file.path()))
                continue;
            std::ifstream in(file.path());
            for (std::string line; std::getline(in, line);) {
                std::optional<std::string> target = IncludedFolder(line);
                // A file may always include from its own folder. The row is taken as it stands,
                // and arrows are not followed on: a file in session/ may include "link/..."
                // because its row says so, while "app/..." is reported. An include from a folder
                // that the table does not know, such as tests/, is reported too.
                if (target && *target != folder && !allowed->second.contains(*target))
                    wrong.push_back(fs::relative(file.path(), KVW_SOURCE_DIR).string() + ": " + line);
            }
        }
    }
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

} // namespace
