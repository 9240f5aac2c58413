/*
 * Holds the version replies, with the message text each must produce, that the decision tests and
 * the engine tests both loop over.
 */
#pragma once

#include <cstdint>

namespace kvw::test {

inline constexpr const char* kNoRespond = "Connect Fail, No Respond.\n";

// The version replies worked through for the two connection paths: what each shows.
struct WorkedReply {
    uint8_t reply;
    const char* startupText;
    const char* menuText;
};

// kNoRespond in a column marks a refusal on that path: 0xC5 and 0xB1 are refused by the menu only,
// 0xCC by both.
inline constexpr WorkedReply kWorkedReplies[] = {
    { 0xE7, "     Connect Success\nKVW7310 Firmware V3.7", "     Connect Success\nKVW7310 Firmware V3.7" },
    { 0xD5, "     Inconsistent Version\nKVW7310 Firmware V2.5", "     Inconsistent Version\nKVW7310 Firmware V2.5" },
    { 0xC5, "     Inconsistent Version\nKVW7310 Firmware V1.5", kNoRespond },
    { 0xFE, "     Inconsistent Version\nKVW7310 Firmware V4.e", "     Inconsistent Version\nKVW7310 Firmware V4.e" },
    { 0xB1, "     Inconsistent Version\nKVW7310 Firmware V0.1", kNoRespond },
    { 0xCC, kNoRespond, kNoRespond },
};

} // namespace kvw::test
