// writer-sim: a simulated Writer on a pseudo-terminal, for tests and demonstrations without the
// device. Prints the terminal's path, then answers until SIGINT or SIGTERM.

#include <signal.h>

#include <concepts>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/GuardedMain.h"
#include "platform/ProgramStart.h"
#include "platform/SystemFolders.h"
#include "sim/ChipFolder.h"
#include "sim/WriterSim.h"

namespace {

namespace fs = std::filesystem;
using kvw::sim::SimConfig;

// Turns the command line into a SimConfig, runs one WriterSim on it and tidies up when a stop
// signal comes. ParseArguments looks each option up in two tables that point into a single Options
// object, and the Parse overload for the field's type writes the value there. CompleteConfig then
// settles the chip and its folder, which has to be done before the simulator is built from the
// config. Main blocks the stop signals, starts the simulator, makes the optional link, prints the
// path and sleeps in sigwait. Unusable arguments exit with 64, a failed start or link with 1.
constexpr int kExitUsage = 64;
constexpr uint8_t kUnknownLoaderVersion = 0x99;

// Goes to standard output for --help and to standard error after a bad argument. The option names
// are spelled again in ValueOptions and FlagOptions, so a new option needs an entry in both
// places.
constexpr const char* kUsage
    = "usage: writer-sim [--folder DIR] [--chip NAME] [--firmware-version BYTE] [--link PATH]\n"
      "                  [--transcript FILE] [--paced] [--busy] [--loader-kind 2|4|unknown]\n"
      "                  [--exchange-timeout MS] [fault options]\n"
      "faults: --silent  --wrong-echo CODE  --wrong-status CODE  --wrong-sum CODE\n"
      "        --refuse-read-block N  --close-after N  --drop-byte N  --corrupt-byte N\n"
      "        --wrong-loader-sums N\n"
      "        --silent-after N  --cut-after N  --drop-at N  --corrupt-at N\n"
      "        --pause-at N:MS   (wait MS milliseconds before byte N; may be repeated)\n"
      "          (N counts the bytes of both directions, 0 = the exchange's first)\n"
      "       writer-sim --help | -h,  writer-sim --version | -V\n"
      "Numbers may be decimal or 0x hexadecimal; 0xE7, the default firmware version, answers 3.7.\n";

struct Options {
    SimConfig config;
    // Empty means no link is made or removed; Parse refuses an empty value, so --link cannot set
    // it to that.
    std::string linkPath;
};

// --loader-kind names the kind; the loader answers with that kind's version byte.
struct LoaderKind {
    // A reference, so a copy of the struct still writes into the caller's config. The wrapper also
    // keeps this field apart from a plain uint8_t*, which would select the number parser and store
    // 4 itself for "4".
    uint8_t& versionByte;
};

using Field = std::variant<std::string*, uint8_t*, int*, long*, LoaderKind, std::vector<kvw::sim::LinePause>*>;

bool Parse(const std::string& text, std::string* field)
{
    *field = text;
    return !text.empty();
}

// Serves the uint8_t, int and long fields; the limits of the field's own type decide what fits, so
// 256 is refused for a version byte. -1 is accepted for the signed fault fields, where it is the
// default that leaves most of them off.
template <std::integral Number> bool Parse(const std::string& text, Number* field)
{
    char* end = nullptr;
    // Base 0 takes the base from the prefix: 0xE7 gives 231, 231 the same, and 010 is octal 8.
    long value = std::strtol(text.c_str(), &end, 0);
    // For an empty text strtol leaves end on the terminator, as after a full number, so emptiness
    // needs its own test. Trailing characters, as in "12x", leave end before the terminator.
    if (text.empty() || *end != '\0' || value < std::numeric_limits<Number>::min()
        || value > std::numeric_limits<Number>::max())
        return false;
    *field = static_cast<Number>(value);
    return true;
}

// N:MS, added to the pauses already given.
bool Parse(const std::string& text, std::vector<kvw::sim::LinePause>* pauses)
{
    size_t colon = text.find(':');
    kvw::sim::LinePause pause;
    // "12:500" gives a pause of 500 ms before byte 12. A second colon fails in the number parser,
    // and a zero or negative wait is refused here.
    if (colon == std::string::npos || !Parse(text.substr(0, colon), &pause.at)
        || !Parse(text.substr(colon + 1), &pause.ms) || pause.at < 0 || pause.ms <= 0)
        return false;
    pauses->push_back(pause);
    return true;
}

bool Parse(const std::string& text, LoaderKind field)
{
    const std::map<std::string, uint8_t> versions {
        { "2", kvw::kLoaderKind2Version },
        { "4", kvw::kLoaderKind4Version },
        { "unknown", kUnknownLoaderVersion },
    };
    auto version = versions.find(text);
    if (version == versions.end())
        return false;
    field.versionByte = version->second;
    return true;
}

// The pointers lead into o, so it must stay in place while the map is in use.
std::map<std::string, Field> ValueOptions(Options& o)
{
    kvw::sim::Faults& faults = o.config.faults;
    return {
        { "--folder", &o.config.programFolder },
        { "--chip", &o.config.chipName },
        { "--firmware-version", &o.config.versionByte },
        { "--link", &o.linkPath },
        { "--transcript", &o.config.transcriptPath },
        { "--loader-kind", LoaderKind { o.config.loaderVersion } },
        { "--exchange-timeout", &o.config.exchangeTimeoutMs },
        { "--wrong-echo", &faults.wrongEchoFor },
        { "--wrong-status", &faults.wrongStatus },
        { "--wrong-sum", &faults.wrongSumFor },
        { "--refuse-read-block", &faults.refuseReadBlock },
        { "--close-after", &faults.closeAfterBytes },
        { "--drop-byte", &faults.dropByteAt },
        { "--corrupt-byte", &faults.corruptByteAt },
        { "--wrong-loader-sums", &faults.wrongLoaderSums },
        { "--silent-after", &faults.silentAfter },
        { "--cut-after", &faults.cutAfter },
        { "--drop-at", &faults.dropAt },
        { "--corrupt-at", &faults.corruptAt },
        { "--pause-at", &faults.pauses },
    };
}

std::map<std::string, bool*> FlagOptions(Options& o)
{
    return {
        { "--paced", &o.config.paced },
        { "--busy", &o.config.busyReplies },
        { "--silent", &o.config.faults.silent },
    };
}

std::optional<Options> ParseArguments(const std::vector<std::string>& args)
{
    Options options;
    auto values = ValueOptions(options);
    auto flags = FlagOptions(options);
    for (size_t i = 0; i < args.size(); ++i) {
        // Flags are looked up first and take no value. Any other option consumes the next argument
        // whatever it looks like: "--chip --paced" names a chip "--paced".
        if (auto flag = flags.find(args[i]); flag != flags.end()) {
            *flag->second = true;
            continue;
        }
        auto value = values.find(args[i]);
        // The order of the tests matters: the option must be known and a following argument must
        // exist before either is read. An unknown name, a missing value and a refused value all
        // end in the same message, which names the option.
        bool parsed = value != values.end() && i + 1 < args.size()
            && std::visit([&](auto field) { return Parse(args[i + 1], field); }, value->second);
        if (!parsed) {
            std::cerr << "writer-sim: bad argument '" << args[i] << "'\n";
            return std::nullopt;
        }
        ++i;
    }
    return options;
}

// The chip files are found as the program finds them, so an installed Writer answers for the
// installed chips and the user's own.
void CompleteConfig(SimConfig& config)
{
    std::optional<std::string> chosen;
    if (!config.programFolder.empty())
        chosen = config.programFolder;
    const kvw::ProgramFolders folders = kvw::FindProgramFolders(chosen);
    if (config.chipName.empty())
        config.chipName = kvw::sim::ChipFolder::DefaultChip(folders);
    // DefaultChip may come back empty; the simulator then still gets a chip name to look up.
    if (config.chipName.empty())
        config.chipName = "None";
    // Replaces the folder given by --folder, which served only as input to the search; the chip
    // name must be final by now.
    config.programFolder = folders.FolderOfChip(config.chipName);
}

void RemoveLink(const std::string& linkPath, const std::string& slavePath)
{
    std::error_code error;
    // Removes the link only while it still points at this simulator's terminal, so one that
    // another simulator has since put at the same path stays. A path that is no symbolic link sets
    // error and is left alone.
    if (fs::read_symlink(linkPath, error) == slavePath && !error)
        fs::remove(linkPath, error);
}

int Main(int argc, char** argv)
{
    kvw::KeepNewFilesPrivate();
    std::vector<std::string> args(argv + 1, argv + argc);
    // Recognised only as the first argument; further on, --help is an unknown option and ends in
    // the usage error.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    if (!args.empty() && (args[0] == "--version" || args[0] == "-V")) {
        std::cout << "writer-sim " << KVW_PACKAGE_VERSION << "\n";
        return 0;
    }
    auto options = ParseArguments(args);
    if (!options) {
        std::cerr << kUsage;
        return kExitUsage;
    }
    CompleteConfig(options->config);

    // Blocked before the serving thread starts, so that only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    kvw::sim::WriterSim sim(options->config);
    if (!sim.Start()) {
        std::cerr << "writer-sim: cannot open a pseudo-terminal or the transcript file\n";
        return 1;
    }
    if (!options->linkPath.empty() && !sim.LinkAs(options->linkPath)) {
        std::cerr << "writer-sim: cannot make the link " << options->linkPath << "\n";
        // Leaving here destroys sim, whose destructor stops and joins the serving thread.
        return 1;
    }
    // Printed after the link is made, so a script that has read the path can use the link too. The
    // flush matters when output is a pipe, since the program now blocks.
    std::cout << sim.slavePath() << std::endl;

    int received = 0;
    // Both signals mean the same, so received is not looked at. They stay blocked afterwards, so a
    // second Ctrl-C cannot interrupt the join or the removal of the link.
    sigwait(&stopSignals, &received);
    sim.Stop();
    if (!options->linkPath.empty())
        RemoveLink(options->linkPath, sim.slavePath());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return kvw::GuardedMain("writer-sim", [&] { return Main(argc, argv); });
}
