/*
 * Translates between operations and their short names in both directions from one table, so the
 * two lookups cannot disagree.
 */
#include "ops/OperationNames.h"

#include <utility>

namespace kvw {

namespace {

constexpr std::pair<const char*, Operation> kOperationNames[] = {
    { "erase", Operation::Erase },
    { "blank", Operation::BlankCheck },
    { "program", Operation::Program },
    { "verify", Operation::Verify },
    { "security", Operation::Security },
    { "transfer", Operation::Transfer },
    { "read", Operation::Read },
};

} // namespace

const char* OperationName(Operation operation)
{
    for (const auto& [name, named] : kOperationNames) {
        if (named == operation)
            return name;
    }
    return "";
}

// The match is exact and case-sensitive: "erase" is found, while "Erase" or an empty name gives
// nothing.
std::optional<Operation> OperationNamed(const std::string& name)
{
    for (const auto& [text, operation] : kOperationNames) {
        if (name == text)
            return operation;
    }
    return std::nullopt;
}

} // namespace kvw
