/*
 * Turns the user's command line into the one plain form the commands' parsers read. Reader walks
 * the words once and sorts them into long options with their values and operands; ReadCommandLine
 * then picks help, the command or the version out of these and joins the rest, options first.
 * Options are read before the command is known, so kEveryValuedOption must name the valued options
 * of all commands, or a value would be taken for an operand. An unknown long option without "="
 * passes through to the command's parser, while an unknown letter is refused here.
 */
#include "cli/CommandLine.h"

#include <algorithm>
#include <optional>

namespace kvw::cli {

namespace {

constexpr std::string_view kVersion = "--version";
constexpr std::string_view kHelp = "--help";

// Every option of every command that takes a value: its value is never the command.
constexpr std::string_view kEveryValuedOption[]
    = { "--folder", "--port", "--chip", "--open", "--at", "--base", "--fill", "--config", "--auto-set", "--trace",
          "--repeat", "--store", "--serial", "--since", "--limit", "--name", "--trust", "--key", "--job" };

constexpr std::pair<char, std::string_view> kShort[] = { { 'p', "--port" }, { 'c', "--chip" }, { 'q', "--quiet" },
    { 'v', "--verbose" }, { 'h', kHelp }, { 'V', kVersion } };

bool TakesValue(std::string_view option)
{
    return std::ranges::find(kEveryValuedOption, option) != std::end(kEveryValuedOption);
}

std::optional<std::string_view> LongOf(char letter)
{
    auto known = std::ranges::find(kShort, letter, &std::pair<char, std::string_view>::first);
    if (known == std::end(kShort))
        return std::nullopt;
    return known->second;
}

// Keeps a reference to the words, which must outlive it. options_ and operands_ are complete only
// when Read returns no problem.
class Reader {
public:
    explicit Reader(const std::vector<std::string>& words)
        : words_(words)
    {
    }

    // The options spelled out and the operands in the order given, or the problem.
    std::optional<std::string> Read()
    {
        while (i_ < words_.size()) {
            // i_ moves on before the word is handled, so Option finds a value at words_[i_]. A
            // lone "-" falls through to the operands.
            const std::string& word = words_[i_++];
            std::optional<std::string> problem;
            if (word == "--")
                TakeOperands();
            else if (word.starts_with("--"))
                problem = Long(word);
            else if (word.size() > 1 && word.starts_with('-'))
                problem = Short(word);
            else
                operands_.push_back(word);
            if (problem)
                return problem;
        }
        return std::nullopt;
    }

    std::vector<std::string> options_;
    std::vector<std::string> operands_;

private:
    void TakeOperands()
    {
        operands_.insert(operands_.end(), words_.begin() + static_cast<std::ptrdiff_t>(i_), words_.end());
        i_ = words_.size();
    }

    std::optional<std::string> Long(const std::string& word)
    {
        // Split at the first "=", so a value may contain more of them: "--store=a=b" gives --store
        // and "a=b". "--name=" gives an empty value, still a word of its own.
        const size_t equals = word.find('=');
        const std::string name = word.substr(0, equals);
        if (equals != std::string::npos) {
            if (!TakesValue(name))
                return name + " takes no value";
            options_.push_back(name);
            options_.push_back(word.substr(equals + 1));
            return std::nullopt;
        }
        return Option(name, "");
    }

    // -qv is -q -v; a letter that takes a value takes the rest of the word (-p3) or the next one.
    std::optional<std::string> Short(const std::string& word)
    {
        for (size_t letter = 1; letter < word.size(); ++letter) {
            std::optional<std::string_view> name = LongOf(word[letter]);
            if (!name)
                return "unknown option -" + std::string(1, word[letter]);
            // A letter with a value ends the bundle: -qp3 gives --quiet, then --port with "3", and
            // -qp leaves the value to the next word.
            if (TakesValue(*name))
                return Option(std::string(*name), word.substr(letter + 1));
            options_.emplace_back(*name);
        }
        return std::nullopt;
    }

    // An option given whole: its value is the attached text, else the next word. A missing value
    // is left for the command's parser to tell, with the command's usage.
    std::optional<std::string> Option(const std::string& name, const std::string& attached)
    {
        options_.push_back(name);
        if (!TakesValue(name))
            return std::nullopt;
        if (!attached.empty())
            options_.push_back(attached);
        else if (i_ < words_.size())
            options_.push_back(words_[i_++]);
        return std::nullopt;
    }

    const std::vector<std::string>& words_;
    size_t i_ = 0;
};

// Takes the option out of the list; true when it was there.
bool Remove(std::vector<std::string>& options, std::string_view option)
{
    // Repeated copies of the option go as well.
    auto removed = std::ranges::remove(options, option);
    const bool found = removed.begin() != options.end();
    options.erase(removed.begin(), removed.end());
    return found;
}

} // namespace

std::variant<CommandLine, std::string> ReadCommandLine(
    const std::vector<std::string>& words, std::span<const std::string_view> commandNames)
{
    Reader reader(words);
    if (std::optional<std::string> problem = reader.Read())
        return *problem;
    CommandLine line;
    std::vector<std::string>& operands = reader.operands_;
    line.help = Remove(reader.options_, kHelp);
    if (!operands.empty() && operands.front() == "help") {
        line.help = true;
        operands.erase(operands.begin());
    }
    // Tested after a leading "help" is gone, so "help convert" gives the command convert with help
    // set. A word that is no command becomes the topic if help was asked for, and stays among the
    // operands too.
    if (!operands.empty() && std::ranges::find(commandNames, operands.front()) != commandNames.end()) {
        line.command = operands.front();
        operands.erase(operands.begin());
    } else if (line.help && !operands.empty()) {
        line.topic = operands.front();
    } else if (std::ranges::find(reader.options_, kVersion) != reader.options_.end()) {
        // Reached only when no command and no help topic was found; next to a command, --version
        // stays in the options for that command's parser.
        Remove(reader.options_, kVersion);
        line.command = kVersion;
    }
    line.args = std::move(reader.options_);
    // Without this mark the parser would read such an operand as an option: "convert -- -a.hex
    // b.bin" has to reach it as "--", "-a.hex", "b.bin".
    if (std::ranges::any_of(operands, [](const std::string& operand) { return operand.starts_with('-'); }))
        line.args.emplace_back("--");
    line.args.insert(line.args.end(), operands.begin(), operands.end());
    return line;
}

} // namespace kvw::cli
