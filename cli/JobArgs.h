#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace kvw::cli {

// The words of a job command, as the command line spells them out: options with their values,
// flags, and the operands (the job command's own name first).
struct JobArgs {
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
    std::vector<std::string> operands;

    std::optional<std::string> Value(const std::string& option) const;
    bool Flag(const std::string& option) const { return flags.contains(option); }
};

// What a job command accepts.
struct JobGrammar {
    std::set<std::string> valued;
    std::set<std::string> flags;
};

// The arguments read against the grammar, or what is wrong with them.
std::variant<JobArgs, std::string> ParseJobArgs(const std::vector<std::string>& args, const JobGrammar& grammar);

} // namespace kvw::cli
