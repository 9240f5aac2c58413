#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kvw {

// An auto run's steps as a user names them; compare is no bit of the operation set: it is kept
// in a setting of its own.
struct AutoSet {
    int32_t operations = 0;
    bool compare = false;

    bool operator==(const AutoSet&) const = default;
};

// "erase,blank,program": the steps by their commands' names, in any order; nothing when a name
// is not a step.
std::optional<AutoSet> ParseAutoSet(const std::string& text);

// The steps' names in the order the auto run takes them, comma-separated.
std::string AutoSetText(const AutoSet& set);

} // namespace kvw
