#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kvw::cli {

// kvw7310-cli's command line as the commands' parsers read it. The user may put the options
// before or after the command, write --opt=value, bundle short options (-qv, -vv, -p3) and end
// the options with --; the parsers get the options spelled out in full, each value a word of its
// own, then the operands, behind a "--" of their own when one of them begins with a dash.
struct CommandLine {
    std::string command; // the command named (one of the names given), or empty: the run without windows
    std::vector<std::string> args; // the words for the command's parser
    bool help = false; // -h, --help or the help command: the help of the command, if one is named
    std::string topic; // with help and no command named: the first operand, for the caller to know or refuse
};

// The command line, or what is wrong with it. The first operand is the command when it is one
// of commandNames or help; "--version" is a command too when no other is named.
std::variant<CommandLine, std::string> ReadCommandLine(
    const std::vector<std::string>& words, std::span<const std::string_view> commandNames);

} // namespace kvw::cli
