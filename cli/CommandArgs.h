#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace kvw::cli {

// The words of a command, as the command line spells them out: options with their values, flags,
// and the operands (a job command's own name first).
struct CommandArgs {
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
    std::vector<std::string> operands;

    std::optional<std::string> Value(const std::string& option) const;
    bool Flag(const std::string& option) const { return flags.contains(option); }
};

// What a command accepts.
struct OptionGrammar {
    std::set<std::string> valued;
    std::set<std::string> flags;
};

// The arguments read against the grammar, or what is wrong with them.
std::variant<CommandArgs, std::string> ParseCommandArgs(
    const std::vector<std::string>& args, const OptionGrammar& grammar);

} // namespace kvw::cli
