/*
 * Sorts a command's words into valued options, flags and operands in one pass from left to right,
 * ending at the first word the grammar does not accept.
 */
#include "cli/CommandArgs.h"

namespace kvw::cli {

std::optional<std::string> CommandArgs::Value(const std::string& option) const
{
    auto found = values.find(option);
    if (found == values.end())
        return std::nullopt;
    return found->second;
}

std::variant<CommandArgs, std::string> ParseCommandArgs(
    const std::vector<std::string>& args, const OptionGrammar& grammar)
{
    CommandArgs parsed;
    bool operandsOnly = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (operandsOnly || !word.starts_with('-')) {
            parsed.operands.push_back(word);
        } else if (word == "--") {
            operandsOnly = true;
        } else if (grammar.flags.contains(word)) {
            parsed.flags.insert(word);
        } else if (!grammar.valued.contains(word)) {
            return "unknown option " + word;
        } else if (i + 1 >= args.size()) {
            return word + " needs a value";
        } else {
            // The next word is the value whatever it looks like: "--name --json" names it
            // "--json". A repeated option keeps its last value.
            parsed.values[word] = args[++i];
        }
    }
    return parsed;
}

} // namespace kvw::cli
