/*
 * Checks how the program picks its folders, finds the folder of a chip among them and describes
 * them. A chosen folder comes first, then a portable program folder, and otherwise the installed
 * chips with the user's settings and data folders. The chosen and portable modes use one folder
 * for everything, while in the installed mode the data folder also holds the user's own chips.
 */
#include "platform/ProgramFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "platform/FilePath.h"
#include "tests/support/TempFolder.h"

namespace kvw {
namespace {

// Some of these paths end in a slash and some do not. The results are expected to end in exactly
// one, so it has to be added where it is missing and not doubled where it is there.
const FolderCandidates kCandidates {
    .executable = "/opt/kvw/bin/",
    .executableIsPortable = false,
    .installed = "/opt/kvw/share/kvw7310",
    .userSettings = "/home/ann/.config/kvw7310",
    .userData = "/home/ann/.local/share/kvw7310/",
};

struct FolderCase {
    const char* intent;
    bool portable;
    std::optional<std::string> chosen;
    ProgramFolders expected;
};

// Names a failing case by its intent; it has to stay in the namespace of FolderCase for GoogleTest
// to find it.
void PrintTo(const FolderCase& c, std::ostream* out)
{
    *out << c.intent;
}

class ChooseProgramFoldersCases : public testing::TestWithParam<FolderCase> { };

TEST_P(ChooseProgramFoldersCases, FollowsTheRule)
{
    const FolderCase& c = GetParam();
    // A copy, because kCandidates is constant and shared with the description test; the cases vary
    // just the portable flag and the chosen folder.
    FolderCandidates candidates = kCandidates;
    candidates.executableIsPortable = c.portable;
    const ProgramFolders folders = ChooseProgramFolders(candidates, c.chosen);
    EXPECT_EQ(folders.mode, c.expected.mode);
    EXPECT_EQ(folders.installed, c.expected.installed);
    EXPECT_EQ(folders.settings, c.expected.settings);
    EXPECT_EQ(folders.data, c.expected.data);
}

// In the last case both a chosen folder and a portable copy are present, so the chosen folder has
// to be looked at before the flag. The two chosen cases give the folder without and with its
// closing slash and expect the same folders.
INSTANTIATE_TEST_SUITE_P(Rule, ChooseProgramFoldersCases,
    testing::Values(FolderCase { .intent = "a writable folder with the catalogue keeps everything beside the program",
                        .portable = true,
                        .chosen = std::nullopt,
                        .expected = ProgramFolders::Single(FolderMode::Portable, "/opt/kvw/bin/") },
        FolderCase { .intent = "otherwise the installation's chips and the user's own folders",
            .portable = false,
            .chosen = std::nullopt,
            .expected = { .mode = FolderMode::Installed,
                .installed = "/opt/kvw/share/kvw7310/",
                .settings = "/home/ann/.config/kvw7310/",
                .data = "/home/ann/.local/share/kvw7310/" } },
        FolderCase { .intent = "a chosen folder wins over an installation",
            .portable = false,
            .chosen = "/srv/line3",
            .expected = ProgramFolders::Single(FolderMode::Chosen, "/srv/line3/") },
        FolderCase { .intent = "a chosen folder wins over a portable copy",
            .portable = true,
            .chosen = "/srv/line3/",
            .expected = ProgramFolders::Single(FolderMode::Chosen, "/srv/line3/") }));

TEST(ProgramFolders, AUsersChipWinsAsAWholeOverTheInstalledOneOfTheSameName)
{
    test::TempFolder installed;
    test::TempFolder user;
    // The user's chips are looked for in the data folder; the settings merely share its path here.
    const ProgramFolders folders = {
        .mode = FolderMode::Installed, .installed = installed.path(), .settings = user.path(), .data = user.path()
    };
    installed.Write("KV16A08.inf", "16K\n");
    installed.Write("KV96C20.inf", "96K\n");
    user.Write("KV16A08.inf", "16K, the user's own\n");
    user.Write("KV96C20_Erase.kcs", "a command file without its chip's information file\n");
    // The information file decides. KV16A08 has one in both folders, so the user's wins; KV96C20
    // has one in the installed folder alone. NEW1 has none at all, and such a name falls back to
    // the installed folder.
    EXPECT_EQ(folders.FolderOfChip("KV16A08"), user.path());
    EXPECT_EQ(folders.FolderOfChip("KV96C20"), installed.path()) << "a stray command file does not make a chip";
    EXPECT_EQ(folders.FolderOfChip("NEW1"), installed.path());
    EXPECT_EQ(folders.ChipFolders(), (std::vector<std::string> { installed.path(), user.path() }));
    EXPECT_EQ(installed.Folders().ChipFolders(), (std::vector<std::string> { installed.path() }))
        << "one folder is read once";
}

// A Windows user's folders carry the user's name, which need not be ASCII.
TEST(ProgramFolders, AUsersChipIsFoundInAFolderNamedOutsideAscii)
{
    test::TempFolder installed;
    test::TempFolder home;
    // The closing slash is needed, since the file name is appended to this text as it is.
    const std::string user = home.path() + "J\xC3\xBCrgen/";
    ASSERT_TRUE(std::filesystem::create_directories(PathFromUtf8(user)));
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // lookup. The conversion matters on Windows, where a path made from a narrow string is read in
    // the system's code page.
    std::ofstream(PathFromUtf8(user + "KV16A08.inf")) << "16K, the user's own\n";
    installed.Write("KV16A08.inf", "16K\n");
    const ProgramFolders folders
        = { .mode = FolderMode::Installed, .installed = installed.path(), .settings = user, .data = user };
    EXPECT_EQ(folders.FolderOfChip("KV16A08"), user);
}

TEST(ProgramFolders, TheDescriptionNamesEveryFolderInUse)
{
    const ProgramFolders installed = ChooseProgramFolders(kCandidates, std::nullopt);
    // The data folder appears twice, for the user's chips and for the buffer. With a single folder
    // the line for the user's chips is left out, as it would repeat the one above it.
    EXPECT_EQ(DescribeFolders(installed),
        "folders: installed\n"
        "chips: /opt/kvw/share/kvw7310/\n"
        "your chips: /home/ann/.local/share/kvw7310/\n"
        "settings and ports/: /home/ann/.config/kvw7310/\n"
        "buffer: /home/ann/.local/share/kvw7310/\n");
    EXPECT_EQ(DescribeFolders(ProgramFolders::Single(FolderMode::Chosen, "/srv/line3")),
        "folders: chosen with --folder\n"
        "chips: /srv/line3/\n"
        "settings and ports/: /srv/line3/\n"
        "buffer: /srv/line3/\n");
}

} // namespace
} // namespace kvw
