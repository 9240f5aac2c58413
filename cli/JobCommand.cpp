// kvw7310-cli job: the engineer makes, checks and signs a production job; the operator's station
// runs it and nothing else.

#include <algorithm>
#include <ostream>
#include <variant>

#include "cli/Commands.h"
#include "cli/JobCommands.h"

namespace kvw::cli {

namespace {

struct JobCommand {
    const char* name;
    const char* operand; // what it takes, one of
    OptionGrammar grammar;
    bool takesTheJobAsItIs; // refuses the options that would change the job
    int (*run)(const CommandArgs&, CliContext&);
};

// The options job run refuses, because the job fixes what they would set.
const std::set<std::string> kJobChanging { "--chip", "--open", "--at", "--base", "--fill", "--config", "--auto-set",
    "--serial", "--store" };

const JobCommand kJobCommands[] = {
    { "create", "JOB",
        { .valued = { "--chip", "--open", "--name", "--at", "--fill", "--config", "--auto-set", "--serial", "--store",
              "--folder" } },
        false, RunJobCreate },
    { "check", "JOB", { .valued = { "--trust", "--folder" } }, false, RunJobCheck },
    { "run", "JOB",
        { .valued = { "--port", "--repeat", "--trust", "--folder" }, .flags = { "--until-fail", "--quiet", "--json" } },
        true, RunJobRun },
    { "keygen", "KEY", {}, false, RunJobKeygen },
    { "sign", "JOB", { .valued = { "--key" } }, false, RunJobSign },
};

int Usage(CliContext& context, const std::string& problem)
{
    if (!problem.empty())
        context.err << "kvw7310-cli: " << problem << "\n";
    context.err << "usage: kvw7310-cli " << kJobUsage << "\n";
    return kExitUsage;
}

// The job command's name: the first operand, an option's value being none.
std::string CommandName(const std::vector<std::string>& args)
{
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--")
            return i + 1 < args.size() ? args[i + 1] : "";
        if (!args[i].starts_with('-'))
            return args[i];
        const bool valued = kJobChanging.contains(args[i])
            || std::ranges::any_of(
                kJobCommands, [&](const JobCommand& command) { return command.grammar.valued.contains(args[i]); });
        i += valued ? 1 : 0;
    }
    return "";
}

// The first option of the words that would change the job, if any.
std::optional<std::string> ChangingOption(const std::vector<std::string>& args)
{
    for (const std::string& word : args) {
        if (word == "--")
            break;
        if (kJobChanging.contains(word))
            return word;
    }
    return std::nullopt;
}

} // namespace

int RunJob(const std::vector<std::string>& args, CliContext& context)
{
    const std::string name = CommandName(args);
    auto command = std::ranges::find_if(kJobCommands, [&name](const JobCommand& row) { return name == row.name; });
    if (command == std::end(kJobCommands))
        return Usage(context,
            name.empty() ? "job needs a command: create, check, run, keygen or sign" : "job has no command " + name);
    if (command->takesTheJobAsItIs) {
        if (std::optional<std::string> changing = ChangingOption(args))
            return Usage(
                context, "job " + name + ": " + *changing + " would change the job, which fixes it; make a new job");
    }
    auto parsed = ParseCommandArgs(args, command->grammar);
    if (auto* problem = std::get_if<std::string>(&parsed))
        return Usage(context, "job " + name + ": " + *problem);
    CommandArgs& words = std::get<CommandArgs>(parsed);
    words.operands.erase(std::ranges::find(words.operands, name));
    if (words.operands.size() != 1)
        return Usage(context, "job " + name + " takes one " + command->operand);
    return command->run(words, context);
}

} // namespace kvw::cli
