/*
 * Looks up what a headless run would use and tells it without talking to a Writer. Run takes the
 * port, the chip with its files, the save folders and the production record in turn, and carries
 * on after a problem so that one dry run shows as many as it can. Findings go to stdout through
 * Say; problems go to stderr and raise problems_, which alone decides the final line and the exit
 * status. Where an option is missing, the port, chip and auto set come from the record file, read
 * once at construction.
 */
#include "cli/DryRun.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "catalog/Catalog.h"
#include "cli/ChipChoice.h"
#include "cli/StderrPrompts.h"
#include "document/RecordFile.h"
#include "document/SysDoc.h"
#include "files/BufferCommands.h"
#include "ops/AutoRun.h"
#include "platform/PortNames.h"
#include "platform/WholeFile.h"
#include "production/LineServer.h"
#include "production/ProductionDatabase.h"
#include "production/SqlStore.h"
#include "production/SqliteConnection.h"
#include "session/CommandFile.h"

namespace kvw::cli {

namespace {

class DryRun {
public:
    DryRun(const HeadlessOptions& options, CliContext& context)
        : options_(options)
        , context_(context)
        , folders_(context.Folders(options.folder))
        , prompts_(context.err)
    {
        // A record file that cannot be read leaves record_ with its default items and is not
        // counted as a problem. The name is appended directly, so the folder must end in a
        // separator.
        if (auto text = ReadWholeFile(folders_.settings + kRecordFileName))
            record_ = ParseRecord(*text).items;
    }

    int Run()
    {
        CheckPort();
        // Both checks inside need chip_, and CheckFile needs size_ too, which is set only when
        // CheckChip succeeds. The checks after them run either way.
        if (CheckChip()) {
            CheckCommandFiles();
            CheckFile();
        }
        CheckSaves();
        CheckStore();
        std::string commands;
        // Lists the commands with their arguments, as in "would run erase program save out.bin".
        // The list is the same when there are problems; it does not show which command would be
        // hit.
        for (const HeadlessCommand& command : options_.commands)
            commands += std::string(" ") + command.row->name + (command.argument.empty() ? "" : " " + command.argument);
        Say(std::string(problems_ == 0 ? "would run" : "would stop before") + commands);
        return problems_ == 0 ? kExitOk : kExitRejected;
    }

private:
    void Say(const std::string& text) const { context_.out << "dry run: " << text << "\n"; }
    // For findings that would stop the run. Where a called function was handed the error stream or
    // the prompts to speak for itself, problems_ is raised directly instead, so that nothing is
    // told twice.
    void Problem(const std::string& text)
    {
        context_.err << "kvw7310-cli: " << text << "\n";
        ++problems_;
    }

    bool TalksToWriter() const
    {
        // needs is a set of bits, so a command may need other things besides the Writer.
        return std::ranges::any_of(
            options_.commands, [](const HeadlessCommand& c) { return (c.row->needs & kNeedsWriter) != 0; });
    }

    void CheckPort()
    {
        // A run of commands such as save alone may need no Writer, and then the port is not
        // mentioned at all.
        if (!TalksToWriter())
            return;
        if (options_.ports && options_.ports->all) {
            Say("all: every port where a Writer answers, none asked");
            return;
        }
        if (options_.ports) {
            for (const StationPort& port : options_.ports->ports)
                SayPort(port.comNumber, port.devicePath);
            return;
        }
        if (options_.port && !options_.port->comNumber) {
            // The 0 is never shown: SayPort uses the number only when the path is empty.
            SayPort(0, options_.port->devicePath);
            return;
        }
        // The number can be read without a test, since a port given by path alone has returned
        // above.
        const int port = options_.port ? *options_.port->comNumber : record_.comPort;
        if (!PortNames::IsComNumber(port)) {
            Problem("the record's COM port " + std::to_string(port)
                + " is outside the COM numbers 1 to 255: no port would be opened");
            return;
        }
        SayPort(port, "");
    }

    // A device path stands for itself; a COM number is the device it names.
    void SayPort(int comNumber, const std::string& devicePath) const
    {
        if (!devicePath.empty()) {
            Say(devicePath + ", left unopened");
            return;
        }
        // A number that names no device is told but not counted, so it does not change the exit
        // status.
        auto device = PortNames(folders_.settings).DevicePath(comNumber);
        Say("COM" + std::to_string(comNumber) + (device ? " is " + *device : " names no device") + ", left unopened");
    }

    bool CheckChip()
    {
        if (options_.chip) {
            auto chosen = ChooseChip(folders_, *options_.chip, context_.err);
            if (!chosen) {
                // Only counted here, as ChooseChip was given the error stream.
                ++problems_;
                return false;
            }
            chip_ = *chosen;
        } else {
            chip_ = record_.deviceName;
        }
        DeviceInformation information = ReadDeviceInformation(folders_, chip_);
        if (information.status != InformationStatus::Ok) {
            Problem("chip " + chip_ + ": no usable information file " + chip_ + ".inf");
            return false;
        }
        size_ = DeviceSizeBytes(information.sizeKb);
        Say("chip " + chip_ + ", " + std::to_string(size_) + " bytes, files in " + folders_.FolderOfChip(chip_));
        return true;
    }

    // A set given on the command line wins even when it is 0; the record's is used only when none
    // was given.
    int32_t AutoSet() const { return options_.autoSet.value_or(record_.autoFunction); }

    // The command files the commands load, each once, in the order of the command table; an
    // auto run loads those of its set's steps.
    std::set<std::string> NeededCommandFiles() const
    {
        std::set<std::string> suffixes;
        for (const HeadlessCommand& command : options_.commands) {
            // Rows without a command file put an empty suffix into the set, which is erased once
            // at the end.
            suffixes.insert(command.row->commandFile);
            if (command.row->action != CommandAction::Auto)
                continue;
            for (const AutoStep& step : kAutoSteps) {
                // Each bit of the set selects one step. For "erase auto" with the erase bit set,
                // the erase suffix is inserted twice but held once, so its file is checked once.
                if (AutoSet() & step.bit)
                    suffixes.insert(CommandOf(step.operation).commandFile);
            }
        }
        suffixes.erase("");
        return suffixes;
    }

    void CheckCommandFiles()
    {
        const std::string folder = folders_.FolderOfChip(chip_);
        std::set<std::string> needed = NeededCommandFiles();
        for (const CommandRow& row : kCommands) {
            // erase returns how many suffixes it removed: 0 skips a row that is not needed, or
            // whose file an earlier row has already covered. Walking kCommands instead of the set
            // gives the table's order.
            if (!needed.erase(row.commandFile))
                continue;
            const std::string name = chip_ + row.commandFile;
            CommandFile file = ReadCommandFile(folder + name);
            if (file.status == CommandFileStatus::CannotOpen)
                Problem(name + ": cannot be opened");
            else if (file.status == CommandFileStatus::BadFormat)
                Problem(name + ": not a command file");
        }
    }

    void CheckFile()
    {
        if (!options_.open)
            return;
        // The file is checked against the chip's size with no document involved, so no buffer is
        // filled. Any result but Loaded counts as a problem.
        if (CheckTargetFile(size_, *options_.open, prompts_) != OpenResult::Loaded) {
            ++problems_;
            return;
        }
        Say(options_.open->path + " loads");
    }

    void CheckSaves()
    {
        for (const HeadlessCommand& command : options_.commands) {
            if (command.row->action != CommandAction::SaveBuffer)
                continue;
            // Made absolute first because a bare name has no parent: in /work, "out.bin" becomes
            // /work/out.bin, whose folder is /work. Only the folder is checked, not whether the
            // file itself can be written.
            std::filesystem::path folder = std::filesystem::absolute(command.argument).parent_path();
            // With an error code the test returns false instead of throwing, so a folder that
            // cannot be examined is reported like a missing one.
            std::error_code error;
            if (!std::filesystem::is_directory(folder, error))
                Problem("save " + command.argument + ": no folder " + folder.string());
        }
    }

    // Where the record would go and, with --serial, the number the next chip would get: the
    // line's server is asked; the station's Production.db is read only when it is there.
    void CheckStore()
    {
        // With no command that leaves a row, neither the server nor the local file is touched.
        if (!RecordsRows())
            return;
        const production::ServerChoice chosen = production::ChooseStationServer(options_.store, folders_.settings);
        const std::string& server = chosen.connection;
        const std::string local = folders_.data + production::kLocalDatabaseName;
        const std::optional<production::SerialSeries> series
            = options_.serial ? std::optional(production::SeriesOf(*options_.serial, chip_)) : std::nullopt;
        // An empty connection text means that no line server is chosen and the station's own
        // database holds the record.
        if (server.empty()) {
            std::error_code error;
            // Tested before any connection is made, so a station without the file is only told
            // where it would be. No row has used a number there yet, so a series that starts at
            // 100 would give the next chip 100.
            if (!std::filesystem::exists(local, error)) {
                Say("the record would go to " + local + ", made by its first row");
                SaySerial(series, series ? std::optional(series->start) : std::nullopt);
                return;
            }
            Say("the record would go to " + local);
            production::SqliteConnection connection(local);
            AskStore(connection, series, "the station's " + std::string(production::kLocalDatabaseName));
            return;
        }
        const std::string& named = chosen.namedBy;
        auto connection = production::ConnectLineServer(server);
        // Failing to connect counts as a problem even without --serial, unlike a query that fails
        // later in AskStore.
        if (!connection.ok()) {
            Problem("the production store of " + named + ": " + connection.text());
            return;
        }
        Say("the record would go to the line's server of " + named + " through " + local);
        AskStore(*connection.value(), series, "the line's server");
    }

    void AskStore(production::SqlConnection& connection, const std::optional<production::SerialSeries>& series,
        const std::string& store)
    {
        // Without serial numbers a silent store is no problem, since the rows can wait for it.
        // With them it is one, because the next number comes from the store and a chip cannot be
        // given one without it.
        if (!series) {
            // The query names no table, so it tests only that the store answers, not that its
            // tables are there.
            auto answer = connection.Query("SELECT 1");
            if (answer.ok())
                Say(store + " answers");
            else
                Say(store + " does not answer: the rows would wait until it does (" + answer.text() + ")");
            return;
        }
        auto next = production::SqlStore(connection).NextSerial(*series);
        if (!next.ok()) {
            Problem(store + " does not answer, so no chip would get a serial number: " + next.text());
            return;
        }
        Say(store + " answers");
        SaySerial(series, next.value());
    }

    void SaySerial(const std::optional<production::SerialSeries>& series, std::optional<uint64_t> next) const
    {
        // Says nothing unless there is both a series and a number, so callers may pass empty
        // values.
        if (series && next)
            Say("serial numbers of series " + series->name + ": the next chip would get " + std::to_string(*next));
    }

    // The commands whose runs leave a row in the production record.
    bool RecordsRows() const
    {
        return std::ranges::any_of(options_.commands, [](const HeadlessCommand& c) { return c.row->recorded; });
    }

    const HeadlessOptions& options_;
    CliContext& context_;
    ProgramFolders folders_;
    StderrPrompts prompts_;
    RecordItems record_;
    std::string chip_;
    // Stays 0 until CheckChip has read the chip's information file.
    uint32_t size_ = 0;
    int problems_ = 0;
};

} // namespace

int RunDryRun(const HeadlessOptions& options, CliContext& context)
{
    // The temporary lives until Run returns, and the options and context it refers to belong to
    // the caller, so they outlast it.
    return DryRun(options, context).Run();
}

} // namespace kvw::cli
