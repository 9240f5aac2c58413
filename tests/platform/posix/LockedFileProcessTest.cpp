/*
 * Checks across a fork that a file one process holds open is refused as in use to another.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/LockedFile.h"
#include "tests/support/TempFolder.h"

namespace kvw {
namespace {

using Status = LockedFile::OpenStatus;

TEST(LockedFileTest, AnotherProcessIsRefused)
{
    test::TempFolder folder;
    LockedFile held;
    ASSERT_EQ(held.Open(folder.File("BufferData.bin")), Status::Open);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit code, and _exit skips the destructors and exit handlers
    // it copied from the parent.
    if (child == 0) {
        LockedFile other;
        ::_exit(other.Open(folder.File("BufferData.bin")) == Status::InUse ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child could open the held file";
}

} // namespace
} // namespace kvw
