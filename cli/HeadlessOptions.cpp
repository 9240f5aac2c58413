/*
 * Turns the command line into HeadlessOptions, or into the text of the first problem found. Parser
 * walks the words once with a single cursor: Parse hands each word to Option or Command, and these
 * take a following value through Value, which moves the same cursor. An empty string from them
 * means success. Rules that involve several options are checked after the last word, so those
 * options may come in any order; only --at, --base and --fill depend on an earlier --open.
 */
#include "cli/HeadlessOptions.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "app/AutoSetNames.h"
#include "files/BufferFillName.h"
#include "platform/FilePath.h"
#include "production/StoreAddress.h"

namespace kvw::cli {

namespace {

std::optional<int32_t> ParseInt(const std::string& text)
{
    int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "12x" stops at the x and is refused, as are an empty
    // text, a leading space or plus sign, and a value beyond 32 bits.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Every Writer of a gang sends the one image, which none of them may change.
bool ChangesBuffer(const HeadlessCommand& command)
{
    return command.row->changesBuffer;
}

// "read, new and save".
std::string ChangingCommands()
{
    std::vector<std::string> names;
    for (const CommandRow& row : kCommands) {
        if (row.changesBuffer)
            names.push_back(row.name);
    }
    std::string text;
    // The first name is tested before the last, so a single name gets no "and" in front.
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

// Holds a reference to the arguments, which must outlive it. The cursor is never reset, so one
// Parser serves one Parse.
class Parser {
public:
    explicit Parser(const std::vector<std::string>& args)
        : args_(args)
    {
    }

    std::variant<HeadlessOptions, std::string> Parse(HeadlessOptions options)
    {
        bool operandsOnly = false; // after --
        while (i_ < args_.size()) {
            const std::string& word = args_[i_++];
            // Only the first -- is a separator. After it, words with a leading dash go to Command,
            // and so does a second --.
            if (word == "--" && !operandsOnly) {
                operandsOnly = true;
                continue;
            }
            std::string problem
                = word.starts_with('-') && !operandsOnly ? Option(word, options) : Command(word, options);
            if (!problem.empty())
                return problem;
        }
        if (options.commands.empty())
            return std::string("no command given");
        // Checked after the loop, because --no-record may stand before or after the options it
        // excludes.
        if (options.noRecord && (options.serial || options.store))
            return std::string("--no-record keeps no record: it takes no --serial and no --store");
        // IsGang also holds for one Writer in rounds, so --repeat 2 with such a command is refused
        // too.
        if (options.IsGang() && std::any_of(options.commands.begin(), options.commands.end(), ChangesBuffer))
            return ChangingCommands() + " change the buffer: they run on one Writer only";
        return options;
    }

private:
    // Takes the next word as it is, even one with a leading dash: in "--chip -q" the chip is "-q"
    // and quiet stays unset. At the end of the arguments it gives nullopt and leaves the cursor
    // alone.
    std::optional<std::string> Value()
    {
        if (i_ >= args_.size())
            return std::nullopt;
        return args_[i_++];
    }

    // Points at the member that belongs to a switch, for the caller to set, or gives nullptr when
    // the name is no switch.
    static bool* Flag(const std::string& name, HeadlessOptions& options)
    {
        if (name == "-q" || name == "--quiet")
            return &options.quiet;
        if (name == "--dry-run")
            return &options.dryRun;
        if (name == "--json")
            return &options.json;
        if (name == "--no-record")
            return &options.noRecord;
        if (name == "--until-fail")
            return &options.untilFail;
        return nullptr;
    }

    // Lets Option tell an unknown name from a known one whose value is absent. A name added here
    // also needs its own branch in Option, whose final else treats whatever remains as --trace.
    static bool TakesValue(const std::string& name)
    {
        static constexpr const char* kValued[] = { "--folder", "--port", "--chip", "--open", "--at", "--base", "--fill",
            "--config", "--auto-set", "--trace", "--repeat", "--store", "--serial" };
        return std::find(std::begin(kValued), std::end(kValued), name) != std::end(kValued);
    }

    std::string Option(const std::string& name, HeadlessOptions& options)
    {
        if (name == "-v" || name == "--verbose") {
            ++options.verbosity;
            return {};
        }
        if (bool* flag = Flag(name, options)) {
            *flag = true;
            return {};
        }
        // Tested before Value, so an unknown option is reported as such and takes no word with it.
        if (!TakesValue(name))
            return "unknown option " + name;
        auto value = Value();
        if (!value)
            return name + " needs a value";
        if (name == "--folder") {
            options.folder = *value;
        } else if (name == "--port") {
            return PortOption(*value, options);
        } else if (name == "--repeat") {
            std::optional<int32_t> rounds = ParseInt(*value);
            if (!rounds || *rounds < 1)
                return "--repeat takes a number of rounds, 1 or more";
            options.repeat = *rounds;
        } else if (name == "--chip") {
            options.chip = *value;
        } else if (name == "--open") {
            // The record keeps the file's full path, as the file dialog gives it.
            options.open = OpenRequest { Utf8FromPath(std::filesystem::absolute(PathFromUtf8(*value))) };
        } else if (name == "--at" || name == "--base" || name == "--fill") {
            // These three write into the request that --open created. A later --open replaces that
            // request, and what they had set goes with it.
            if (!options.open)
                return name + " belongs after --open";
            if (name == "--at") {
                options.open->startAddressText = *value;
            } else if (name == "--base") {
                options.open->baseAddressText = *value;
            } else {
                auto fill = BufferFillNamed(*value);
                if (!fill)
                    return "--fill takes zero, full or keep";
                options.open->fill = *fill;
            }
        } else if (name == "--config") {
            // The parsed result goes straight into the option; on bad text it becomes nullopt,
            // which the next line turns into the error.
            options.config = ParseInt(*value);
            if (!options.config)
                return "--config takes a number";
        } else if (name == "--auto-set") {
            auto set = ParseAutoSet(*value);
            if (!set)
                return "--auto-set takes a list of erase,blank,program,verify,compare,security";
            // The two belong together: a repeated --auto-set overwrites both, so no compare is
            // left over from the earlier list.
            options.autoSet = set->operations;
            options.autoCompare = set->compare;
        } else if (name == "--store") {
            if (std::string problem = production::StoreAddressProblem(*value); !problem.empty())
                return problem;
            options.store = *value;
        } else if (name == "--serial") {
            auto setting = production::ParseSerialSetting(*value);
            if (auto* problem = std::get_if<std::string>(&setting))
                return *problem;
            options.serial = std::get<production::SerialSetting>(setting);
        } else {
            // Only --trace gets here: each other name in kValued has a branch above.
            options.tracePath = *value;
        }
        return {};
    }

    static std::string PortOption(const std::string& value, HeadlessOptions& options)
    {
        // A number outside them would open another Writer's port by its low byte.
        if (std::optional<int> outside = ComNumberOutsideRange(value))
            return "--port: COM" + std::to_string(*outside) + " is outside the COM numbers 1 to 255";
        // One port is the run of one Writer; a list, a range or all is the gang run. A device path
        // would take the commas of a list in.
        options.port = value.find(',') == std::string::npos ? ParsePortChoice(value) : std::nullopt;
        // Drops the list of an earlier --port, as the line above replaces an earlier single port.
        // The last --port wins, and port and ports are never both set.
        options.ports.reset();
        if (options.port)
            return {};
        options.ports = ParsePortList(value);
        if (!options.ports)
            return "--port takes a COM number or a device path, ranges such as 5-8, lists of them, or all";
        return {};
    }

    std::string Command(const std::string& word, HeadlessOptions& options)
    {
        const CommandRow* row = FindCommand(word);
        if (!row)
            return "unknown command " + word;
        HeadlessCommand command { row, {} };
        // An empty string in the row marks a command without an argument; otherwise the next word
        // is consumed, so it is not read as a command or option of its own.
        if (*row->argument) {
            auto argument = Value();
            if (!argument)
                return word + " needs a " + row->argument;
            command.argument = *argument;
        }
        // Appended in the order given, repeats included, since the commands run in that order.
        options.commands.push_back(command);
        return {};
    }

    const std::vector<std::string>& args_;
    size_t i_ = 0;
};

} // namespace

std::variant<HeadlessOptions, std::string> ParseHeadlessOptions(const std::vector<std::string>& args)
{
    return Parser(args).Parse({});
}

} // namespace kvw::cli
