/*
 * Tests the text helpers that take stored values apart: LeadingNumber reads a number from the
 * front of a text, ValueWalker steps through "value;//comment" lines, and SplitSkippingEmpty cuts
 * a text at a separator. The walker keeps its position between calls, so its tests are written as
 * sequences of steps and depend on their order.
 */
#include "document/ValueText.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace kvw {
namespace {

TEST(LeadingNumberTest, ReadsLikeAtoiAndWrapsIn32Bits)
{
    struct Case {
        const char* intent;
        std::string_view text;
        int32_t expected;
    };
    // Values outside the signed range keep their low 32 bits: 2147483648 is 2^31 and becomes
    // INT32_MIN, and 4294967295 less 2^32 is -1. An unsigned 32-bit value can thus be stored as a
    // signed number and converted back unchanged.
    const Case cases[] = {
        { .intent = "value before its separator", .text = "14;", .expected = 14 },
        { .intent = "white space and sign before the digits", .text = " \t\r\n-12abc", .expected = -12 },
        { .intent = "explicit plus", .text = "+7;", .expected = 7 },
        { .intent = "no digits at all", .text = "None;", .expected = 0 },
        { .intent = "empty text", .text = "", .expected = 0 },
        { .intent = "sign not followed by a digit", .text = "- 5", .expected = 0 },
        { .intent = "digits stop at the first non-digit", .text = "65536x9", .expected = 65536 },
        { .intent = "the lowest signed value", .text = "-2147483648", .expected = INT32_MIN },
        { .intent = "one above the highest signed value wraps", .text = "2147483648", .expected = INT32_MIN },
        { .intent = "the highest unsigned value wraps to -1", .text = "4294967295", .expected = -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeadingNumber(c.text), c.expected) << c.intent;
}

// Runs a walk given as 'V' (value part) and 'C' (comment) steps and collects the pieces.
std::vector<std::string> Walk(std::string_view text, std::string_view steps)
{
    // One walker serves all steps, since each step starts where the last one stopped. The pieces
    // are copied into strings for comparison.
    ValueWalker walker(text);
    std::vector<std::string> pieces;
    for (char step : steps)
        pieces.emplace_back(step == 'V' ? walker.NextValuePart() : walker.NextComment());
    return pieces;
}

TEST(ValueWalkerTest, TakesValuePartsAndCommentsInTurn)
{
    struct Case {
        const char* intent;
        std::string_view text;
        std::string_view steps;
        std::vector<std::string> expected;
    };
    // A value part ends at the first '/', which is used up, so "14;//Total Items" gives "14;" and
    // then "/Total Items" with the second slash still on it. In "///a/\n\n\nb\nc" the value step
    // skips three slashes and takes "a", the comment step skips the line feeds and takes "b", and
    // the last step takes "c".
    const Case cases[] = {
        { .intent = "two record lines, then the text is used up",
            .text = "14;//Total Items\n1;//COM PORT\n",
            .steps = "VCVCVC",
            .expected = { "14;", "/Total Items", "1;", "/COM PORT", "", "" } },
        { .intent = "a value part keeps line feeds, so a value spans lines",
            .text = "0;//A\nErase\nBlank Check\n;//B\n",
            .steps = "VCVC",
            .expected = { "0;", "/A", "Erase\nBlank Check\n;", "/B" } },
        { .intent = "leading '/' and leading line feeds are skipped",
            .text = "///a/\n\n\nb\nc",
            .steps = "VCV",
            .expected = { "a", "b", "c" } },
        { .intent = "carriage returns fall into the comment",
            .text = "5;//X\r\n6;//Y\r\n",
            .steps = "VCVC",
            .expected = { "5;", "/X\r", "6;", "/Y\r" } },
        { .intent = "no '/' left: the rest is the value part",
            .text = "end;",
            .steps = "VV",
            .expected = { "end;", "" } },
        { .intent = "only separators left: empty, and used up", .text = "////", .steps = "VC", .expected = { "", "" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Walk(c.text, c.steps), c.expected) << c.intent;
}

TEST(ValueWalkerTest, AtEndOnceNoTextIsLeft)
{
    ValueWalker walker("1;//A\n");
    EXPECT_FALSE(walker.AtEnd());
    walker.NextValuePart();
    EXPECT_FALSE(walker.AtEnd());
    // After the value part "/A\n" is left; the comment step takes "/A" and uses up the line feed
    // as well, so nothing remains.
    walker.NextComment();
    EXPECT_TRUE(walker.AtEnd());

    // Separators count as remaining text until a step skips them, so AtEnd can be false although
    // the next value part is empty.
    ValueWalker separatorsOnly("////");
    EXPECT_FALSE(separatorsOnly.AtEnd());
    separatorsOnly.NextValuePart();
    EXPECT_TRUE(separatorsOnly.AtEnd());
}

// No empty field is ever returned, so a field's position in the result says nothing about how many
// separators stood before it.
TEST(SplitSkippingEmptyTest, RunsOfSeparatorsSplitLikeOne)
{
    struct Case {
        const char* intent;
        std::string_view text;
        std::vector<std::string_view> expected;
    } cases[] = {
        { .intent = "plain fields", .text = "a;b;c", .expected = { "a", "b", "c" } },
        { .intent = "leading, trailing and doubled separators add nothing",
            .text = ";;a;;b;",
            .expected = { "a", "b" } },
        { .intent = "only separators", .text = ";;;", .expected = {} },
        { .intent = "empty text", .text = "", .expected = {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitSkippingEmpty(c.text, ';'), c.expected) << c.intent;
}

} // namespace
} // namespace kvw
