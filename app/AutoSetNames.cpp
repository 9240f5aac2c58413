/*
 * Turns a comma-separated list of command names into an AutoSet and back, taking names from the
 * command table and bits from kAutoSteps. Compare is handled apart in both directions because it
 * has no bit.
 */
#include "app/AutoSetNames.h"

#include <algorithm>
#include <sstream>

#include "app/CommandTable.h"
#include "ops/AutoRun.h"

namespace kvw {

std::optional<AutoSet> ParseAutoSet(const std::string& text)
{
    AutoSet set;
    std::stringstream list(text);
    // Empty text yields no names and so an empty set, while an empty name between two commas is
    // refused.
    for (std::string name; std::getline(list, name, ',');) {
        const CommandRow* command = FindCommand(name);
        if (command && command->action == CommandAction::Compare) {
            set.compare = true;
            continue;
        }
        // An unknown name leaves command null, which equals no row's address, so it is refused
        // just as "connect" is.
        auto step = std::find_if(std::begin(kAutoSteps), std::end(kAutoSteps),
            [&](const AutoStep& autoStep) { return command == &CommandOf(autoStep.operation); });
        if (step == std::end(kAutoSteps))
            return std::nullopt;
        set.operations |= step->bit;
    }
    return set;
}

std::string AutoSetText(const AutoSet& set)
{
    std::string text;
    auto add = [&text](const char* name) { text += (text.empty() ? "" : ",") + std::string(name); };
    for (const AutoStep& step : kAutoSteps) {
        if (set.operations & step.bit)
            add(CommandOf(step.operation).name);
        // compare reads the chip once verify has passed
        if (step.operation == Operation::Verify && set.compare)
            add(CommandDoing(CommandAction::Compare).name);
    }
    return text;
}

} // namespace kvw
