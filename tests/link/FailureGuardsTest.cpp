/*
 * Covers the two last guards against failures. GuardedMain wraps a whole program and turns an
 * exception that escaped into a line on stderr and an exit status. OrWhenOutOfMemory wraps a
 * single command, shows a prompt and returns the caller's fallback value, so the program can go
 * on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/GuardedMain.h"
#include "platform/OutOfMemory.h"
#include "tests/support/RecordingPrompts.h"

namespace kvw {
namespace {

TEST(GuardedMain, WhatNothingCaughtEndsWithAMessageAndItsOwnStatus)
{
    struct Case {
        const char* intent;
        // The throwing lambdas spell out -> int: without it they would return void and not fit
        // this type.
        std::function<int()> main;
        int status;
        std::string err;
    } cases[] = {
        { .intent = "a normal end keeps its status", .main = [] { return 3; }, .status = 3, .err = "" },
        { .intent = "out of memory",
            .main = []() -> int { throw std::bad_alloc(); },
            .status = kExitInternalFailure,
            .err = "prog: out of memory\n" },
        { .intent = "a standard exception names itself",
            .main = []() -> int { throw std::runtime_error("broken pipe"); },
            .status = kExitInternalFailure,
            .err = "prog: broken pipe\n" },
        { .intent = "anything else",
            .main = []() -> int { throw 7; },
            .status = kExitInternalFailure,
            .err = "prog: unexpected failure\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        // Each capture must be ended by GetCapturedStderr before the next begins, as googletest
        // allows one at a time.
        testing::internal::CaptureStderr();
        int status = GuardedMain("prog", c.main);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
        EXPECT_EQ(status, c.status);
    }
}

TEST(OrWhenOutOfMemory, AFailedAllocationIsAFailureWithAMessage)
{
    test::RecordingPrompts prompts;
    // The fallback -1 differs from the 5 returned here, so the result shows which path was taken.
    // Success must also leave the prompts untouched.
    EXPECT_EQ(OrWhenOutOfMemory(prompts, -1, [] { return 5; }), 5);
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(OrWhenOutOfMemory(prompts, -1, []() -> int { throw std::bad_alloc(); }), -1);
    EXPECT_EQ(prompts.Texts(), std::vector<std::string> { "Not enough memory for this command; nothing was changed." });
}

} // namespace
} // namespace kvw
