// Program, verify and read all of a 64 KB and a 192 KB chip against the simulated Writer paced
// at 115,200 bit/s. Prints each transaction's time against its wire time (bytes on the line ×
// 10 bits / 115,200, plus the fixed pauses) and the CPU time the program's thread spent on it.
// Compare, which reads the chip twice and compares it with the buffer, is measured against two
// read-all wire times.

#include <time.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catalog/Catalog.h"
#include "document/SysDoc.h"
#include "ops/CompareCommand.h"
#include "platform/GuardedMain.h"
#include "platform/Progress.h"
#include "platform/Prompts.h"
#include "platform/SystemClock.h"
#include "platform/SystemSerialPort.h"
#include "session/CommandFile.h"
#include "session/WriterEngine.h"
#include "sim/WriterSim.h"

namespace {

using namespace kvw;

// Messages go to stderr so that stdout holds only the results, and each question is answered yes
// so that no transaction waits for an operator.
class QuietPrompts final : public Prompts {
public:
    void Show(const Message& message) override { std::fprintf(stderr, "%s\n", message.text.c_str()); }
    bool Confirm(const Message&) override { return true; }
};

// The clock counts only the calling thread, so time this thread spends blocked on the port adds to
// the elapsed seconds but not to this figure.
double ThreadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Each byte costs ten bit times on the line, so 11,520 bytes take 1 s; with pauses of 50 ms the
// result is 1.05 s.
double WireSeconds(double bytes, double pausesMs)
{
    return bytes * 10.0 / 115200.0 + pausesMs / 1000.0;
}

// One row of the printed table. The name is a bare pointer, so it has to outlive the row; the
// callers pass string literals.
struct Measurement {
    const char* name;
    double seconds;
    double cpuSeconds;
    double wireSeconds;
    bool passed;
};

// Long enough for the Writer to give up an exchange that a failed transaction left behind, so that
// one failure does not spoil the next measurement.
constexpr int kSettleMs = 6000;

template <typename Transaction>
Measurement Measure(const sim::WriterSim& writer, const char* name, double wireSeconds, Transaction transaction)
{
    // The wait stands before both clocks start, so settling after the previous transaction is not
    // charged to this one.
    writer.WaitIdle(kSettleMs);
    auto start = std::chrono::steady_clock::now();
    double cpuStart = ThreadCpuSeconds();
    bool passed = transaction();
    double cpu = ThreadCpuSeconds() - cpuStart;
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return { name, seconds, cpu, wireSeconds, passed };
}

// A command file that does not load counts as 0 bytes, which lowers the expected wire time by that
// packet instead of stopping the run.
double PacketLength(const std::string& folder, const std::string& chip, const char* suffix)
{
    CommandFile file = ReadCommandFile(folder + chip + suffix);
    return file.status == CommandFileStatus::Loaded ? file.sendCount : 0;
}

// The result tells only whether the simulator and the connection came up. A transaction that fails
// shows as FAIL in its own row, and the remaining ones are still measured.
bool RunChip(const std::string& folder, const std::string& chip)
{
    QuietPrompts prompts;
    NullProgress progress;
    SystemClock clock;
    SysDoc doc(folder, prompts);
    uint32_t size = DeviceSizeBytes(ReadDeviceInformation(folder, chip).sizeKb);
    double blocks = size / 512.0;

    sim::WriterSim writer(sim::SimConfig { .programFolder = folder, .chipName = chip, .paced = true });
    // The link has to exist before the engine connects to port 1, and it lies in the same folder
    // that the document is built on.
    if (!writer.Start() || !writer.LinkAs(folder + "ports/COM1"))
        return false;
    WriterEngine engine(MakeSystemSerialPort(clock), clock, prompts, progress);
    if (!engine.Connect(1, doc.folders))
        return false;

    std::vector<uint8_t> image(size);
    // Since 256 × 13 is a multiple of 256, the product alone would repeat in every 256-byte page.
    // Adding i >> 8 shifts each page: byte 0 is 0 and byte 256 is 1, so neighbouring pages differ.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * 13 + (i >> 8));
    doc.buffer.Change([&](kvw::BufferFile& file) { return file.WriteAt(0, image); });
    // 32 bits are enough: even 196,608 bytes of 255 add up to about 50 million.
    uint32_t sum = 0;
    for (uint8_t b : image)
        sum += b;

    double program = PacketLength(folder, chip, "_Program.kcs");
    double verify = PacketLength(folder, chip, "_Verify.kcs");
    double readAll = PacketLength(folder, chip, "_ReadAll.kcs");
    uint32_t writerSum = 0;
    // Each 512-byte block costs 514 bytes on the line. A 64 KB chip has 128 blocks, so 65,792
    // bytes, or about 5.7 s, plus the command.
    double readAllWire = WireSeconds(2 + readAll + blocks * (512 + 2), 0);
    // The compare command takes no chip argument, only the context, so the chip's name and size
    // have to be in the settings before it runs.
    doc.settings.Edit([&](SettingValues& values) {
        values.deviceName = chip;
        values.deviceSize = size;
    });
    OperationContext context { doc, engine };
    CompareRecord compare;
    std::vector<uint32_t> readAgain;
    // A braced list is evaluated from left to right, so the transactions run in the order written.
    // That order matters: verify checks the sum of what program has just written, and compare
    // works on the buffer that read all has filled.
    Measurement results[] = {
        Measure(writer, "program", WireSeconds(2 + program + size + 1, 50),
            [&] { return engine.Program(chip, doc.buffer.File(), size, 0, size - 1).ok(); }),
        Measure(writer, "verify", WireSeconds(2 + verify + 3 + 2 + 1, 100 + 3),
            [&] { return engine.Verify(chip, sum, writerSum).ok(); }),
        Measure(writer, "read all", readAllWire,
            [&] {
                return doc.buffer
                    .Change([&](kvw::BufferFile& file) { return engine.ReadAll(chip, file, size, readAgain); })
                    .ok();
            }),
        Measure(writer, "compare", 2 * readAllWire, [&] { return RunCompareCommand(context, compare).passed(); }),
    };
    for (const Measurement& m : results) {
        std::printf("%-9s %4u KB  %-8s %8.3f s  wire %8.3f s  ratio %5.3f  cpu %7.4f s  %s\n", chip.c_str(),
            size / 1024, m.name, m.seconds, m.wireSeconds, m.seconds / m.wireSeconds, m.cpuSeconds,
            m.passed ? "PASS" : "FAIL");
    }
    // A block that came short under load is read again; the ratios carry its cost.
    for (uint32_t block : readAgain)
        std::printf("%-9s read all: block %s came short, read again\n", chip.c_str(), Hex(block).c_str());
    // Lines with a reason are printed together with it; of the others, only those that begin with
    // "line error" are shown.
    for (const TextSegment& line : doc.log.Lines()) {
        if (!line.reason.empty())
            std::printf("%-9s %s: %s\n", chip.c_str(), line.text.c_str(), line.reason.c_str());
        else if (line.text.starts_with("line error"))
            std::printf("%-9s compare: %s\n", chip.c_str(), line.text.c_str());
    }
    doc.OnCloseDocument();
    return true;
}

int Main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    fs::path dataDir = argc > 1 ? fs::path(argv[1]) : fs::read_symlink("/proc/self/exe").parent_path();
    // The process number in the name keeps two runs at the same time out of each other's folder.
    fs::path folder = fs::temp_directory_path() / ("kvw7310-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(dataDir)) {
        auto ext = entry.path().extension();
        // Only the catalogue, information and command files are copied, so the run works on its
        // own copies and leaves the data folder as it was.
        if (ext == ".sav" || ext == ".inf" || ext == ".kcs")
            fs::copy_file(entry.path(), folder / entry.path().filename(), fs::copy_options::overwrite_existing);
    }
    std::printf("transaction times against the simulated Writer at 115,200 bit/s (target ratio < 1.05;\n"
                "compare against two read-all wire times, target ratio <= 1.02)\n");
    // The slash is added because file names are appended directly to the folder. If the set-up for
    // the first chip fails, the second is not tried.
    bool ok = RunChip(folder.string() + "/", "TQ512031") && RunChip(folder.string() + "/", "KV192D1");
    fs::remove_all(folder);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    return kvw::GuardedMain("transaction_bench", [&] { return Main(argc, argv); });
}
