/*
 * Checks that the program finds its folder from the running process, even when the program name
 * passed in is a false one.
 */
#include "platform/ProgramStart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/FilePath.h"

namespace kvw {
namespace {

namespace fs = std::filesystem;

TEST(ProgramStartTest, ProgramFolderIsTheFolderOfTheRunningFile)
{
    const char* binDir = std::getenv("KVW_BIN_DIR");
    ASSERT_NE(binDir, nullptr) << "ctest sets KVW_BIN_DIR to the folder of the test programs";
    std::string folder = ProgramFolder("not-the-program");
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // parent_path drops the closing slash, and equivalent compares the folders themselves, so a
    // different spelling of the same folder passes.
    EXPECT_TRUE(fs::equivalent(PathFromUtf8(folder).parent_path(), fs::path(binDir))) << folder;
}

} // namespace
} // namespace kvw
