/*
 * Runs one exchange between the real program objects and a simulated Writer, and gathers what each
 * side held afterwards. RunExchange fills a fresh folder, starts the Writer on it, connects, sets
 * the faults, drives the exchange through Program and then reads back files, chip memory and, if
 * asked, the transcript. RunAtEveryPosition makes one set of faults per position and RunAll
 * spreads them over threads. Runs share only the constant StartingPoint, as folder, clock and
 * Writer belong to a single run.
 */
#include "tests/sweep/SweepRun.h"

#include <atomic>
#include <filesystem>
#include <numeric>
#include <sstream>
#include <thread>

#include "app/AppShell.h"
#include "app/WriterApp.h"
#include "document/RecordFile.h"
#include "document/SysDoc.h"
#include "ops/UpdateIsp.h"
#include "platform/posix/PosixSerialPort.h"
#include "session/ConfigRead.h"
#include "session/WriterEngine.h"
#include "tests/support/FakeClock.h"
#include "tests/support/LogLines.h"
#include "tests/support/RecordingProgress.h"
#include "tests/support/RecordingPrompts.h"
#include "tests/support/TempFolder.h"

namespace kvw::test {

namespace {

namespace fs = std::filesystem;

constexpr const char* kChip = "SWEEP1K";
constexpr uint32_t kChipSize = 1024;
constexpr const char* kFirmwareName = "firmware.bin";
constexpr const char* kTranscriptName = "transcript.txt";

std::vector<uint8_t> Pattern()
{
    std::vector<uint8_t> bytes(kChipSize);
    // The i >> 8 term keeps the pattern from repeating after 256 bytes, since 256 * 7 is 0 in a
    // byte. Byte 0 is 3 and byte 256 is 4, so data stored a 256-byte page off does not match.
    for (uint32_t i = 0; i < kChipSize; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 8) + 3);
    return bytes;
}

std::string AsText(const std::vector<uint8_t>& bytes)
{
    return { bytes.begin(), bytes.end() };
}

std::vector<uint8_t> AsBytes(const std::string& text)
{
    return { text.begin(), text.end() };
}

SweepStart MakeStart()
{
    SweepStart start { .buffer = Pattern(), .chip = Pattern(), .record = {} };
    std::reverse(start.chip.begin(), start.chip.end());
    RecordItems items;
    items.deviceName = kChip;
    items.deviceInformation = "1K sweep chip";
    items.deviceSize = kChipSize;
    items.bufferSize = kChipSize;
    items.bufferEndAddress = kChipSize - 1;
    items.bufferSum = std::accumulate(start.buffer.begin(), start.buffer.end(), uint32_t { 0 });
    start.record = FormatRecord(items);
    return start;
}

void PrepareFolder(const TempFolder& folder)
{
    // copy_file throws when the target exists, so this relies on the folder being fresh. The
    // buffer, record and firmware are written afterwards and replace a chip file of the same name.
    for (const auto& entry : fs::directory_iterator(KVW_SWEEP_CHIP_DIR))
        fs::copy_file(entry.path(), folder.File(entry.path().filename().string()));
    folder.Write(kBufferFileName, AsText(StartingPoint().buffer));
    folder.Write(kRecordFileName, StartingPoint().record);
    folder.Write(kFirmwareName, AsText(Pattern()));
}

// Flattens the transcript into single bytes in line order. An entry is a stamp, a direction and
// then hexadecimal bytes, so "5 WR< 41 0d" gives 0x41 and 0x0d, both with fromWriter set; another
// direction counts as the program's.
std::vector<LineByte> LineOf(const std::string& transcript)
{
    std::vector<LineByte> line;
    std::istringstream entries(transcript);
    for (std::string entry; std::getline(entries, entry);) {
        std::istringstream words(entry);
        std::string stamp;
        std::string direction;
        words >> stamp >> direction;
        for (std::string hex; words >> hex;)
            line.push_back({ direction == "WR<", static_cast<uint8_t>(std::stoul(hex, nullptr, 16)) });
    }
    return line;
}

// The program's objects as the desktop program holds them, on the run's own folder and Writer.
struct Program {
    explicit Program(const TempFolder& folder)
        : doc(folder.path(), prompts)
        , engine(std::make_unique<PosixSerialPort>(clock, clock), clock, prompts, progress, kFirstByteMs)
        , app(doc, engine, clock, prompts, shell)
    {
    }

    // True when the exchange ended with its FAIL or CANCEL.
    bool Run(Exchange exchange, const std::string& firmwarePath)
    {
        switch (exchange) {
        case Exchange::Connect:
            return !app.OnConnect().accepted();
        case Exchange::Erase:
            return !app.OnEraseMcu().passed();
        case Exchange::BlankCheck:
            return !app.OnCheckMcuClear().passed();
        case Exchange::Security:
            return !app.OnProtectMcuCode().passed();
        case Exchange::Program:
            return !app.OnProgramMcu().passed();
        case Exchange::Verify:
            return !app.OnCheckMcuData().passed();
        case Exchange::Transfer:
            return !app.OnSendCodeToWriter().passed();
        case Exchange::Read:
            return !app.OnReadMcu().passed();
        case Exchange::ConfigRead: {
            uint8_t value = 0;
            return !ReadConfig(engine, doc.settings->deviceName, 3, value).ok();
        }
        case Exchange::FirmwareUpdate:
            return !OnUpdateIsp(doc, engine, [&] { return std::optional(firmwarePath); }).passed();
        }
        return false;
    }

    // Members are built in this order, whatever the constructor's list says. The prompts, clock,
    // progress and shell have to stand before doc, engine and app, whose constructors are handed
    // them, and they are destroyed after them.
    RecordingPrompts prompts;
    FakeClock clock;
    RecordingProgress progress;
    AppShell shell;
    SysDoc doc;
    WriterEngine engine;
    WriterApp app;
};

std::vector<RunResult> RunAll(Exchange exchange, const std::vector<sim::Faults>& faults)
{
    constexpr unsigned kParallelRuns = 64;
    std::vector<RunResult> results(faults.size());
    // Each worker takes the next index until none is left. The atomic increment gives an index to
    // one worker alone, and results already has its full size, so the workers write to separate
    // elements without a lock.
    std::atomic<size_t> next = 0;
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < kParallelRuns; ++i)
        workers.emplace_back([&] {
            for (size_t k; (k = next++) < faults.size();)
                results[k] = RunExchange(exchange, faults[k]);
        });
    for (std::thread& worker : workers)
        worker.join();
    return results;
}

} // namespace

const char* ExchangeName(Exchange exchange)
{
    // Indexed by the enumerator's value, so the names must keep the order of Exchange.
    static constexpr const char* kNames[] = { "connect", "erase", "blank check", "security", "program", "verify",
        "transfer", "read all", "configuration read", "firmware update" };
    return kNames[static_cast<size_t>(exchange)];
}

const SweepStart& StartingPoint()
{
    // A local static is built once even when several workers ask for it first at the same time,
    // and is only read from then on.
    static const SweepStart start = MakeStart();
    return start;
}

RunResult RunExchange(Exchange exchange, const sim::Faults& faults, bool withTranscript)
{
    TempFolder folder;
    PrepareFolder(folder);
    // Faults go in at the start only for Connect, where the connection is itself the exchange
    // under test. For the others they are set after OnConnect, or they would strike the
    // connection.
    sim::WriterSim writer({ .programFolder = folder.path(),
        .chipName = kChip,
        .transcriptPath = withTranscript ? folder.File(kTranscriptName) : std::string(),
        .faults = exchange == Exchange::Connect ? faults : sim::Faults {} });
    RunResult result;
    // If the Writer cannot start or be linked, the result goes back with connected still false,
    // which the sweeps check.
    if (!writer.Start() || !writer.LinkAs(folder.File("ports/COM1")))
        return result;
    // Only an erased chip passes the blank check.
    writer.SetMemory(exchange == Exchange::BlankCheck ? std::vector<uint8_t>(kChipSize, 0xFF) : StartingPoint().chip);

    {
        // This scope destroys the program, whose clock refers to writer, before the Writer is
        // stopped and its memory read.
        Program program(folder);
        // The Writer is silent, and outlasts a wait, only where the faults make it so, whatever
        // the load of the machine.
        program.clock.peer = [&writer] {
            sim::WriterSim::LineState line = writer.State();
            return FakeClock::PeerState { .awaitsProgram = line.awaitsProgram,
                .givesUpAfterMs = line.givesUpAfterMs,
                .stallMs = line.stallMs,
                .stall = line.stall };
        };
        result.connected = exchange == Exchange::Connect || program.app.OnConnect().accepted();
        if (exchange != Exchange::Connect)
            writer.SetFaults(faults);
        // Taking the difference leaves out waits that ran out during the connection.
        uint64_t waitedBefore = program.clock.timedOutMs;
        result.failed = program.Run(exchange, folder.File(kFirmwareName));
        result.waitedMs = static_cast<int64_t>(program.clock.timedOutMs - waitedBefore);
        program.doc.OnCloseDocument();
        for (const std::string& line : LogLines(program.doc))
            result.story += "log: " + line + "\n";
        for (const std::string& text : program.prompts.Texts())
            result.story += "shown: " + text + "\n";
    }
    writer.Stop();
    result.buffer = AsBytes(folder.Read(kBufferFileName));
    result.record = folder.Read(kRecordFileName);
    result.chip = writer.Memory();
    result.configValue = writer.ConfigValue();
    if (withTranscript) {
        result.line = LineOf(folder.Read(kTranscriptName));
        // The connection before the exchange is one request and its reply.
        if (exchange != Exchange::Connect && result.line.size() >= 2)
            result.line.erase(result.line.begin(), result.line.begin() + 2);
    }
    return result;
}

std::vector<RunResult> RunAtEveryPosition(Exchange exchange, const FaultAtPosition& fault, size_t positions)
{
    std::vector<sim::Faults> faults;
    for (size_t k = 0; k < positions; ++k)
        faults.push_back(fault.at(static_cast<long>(k)));
    // The order is kept, so element k of the result is the run with its fault at position k.
    return RunAll(exchange, faults);
}

} // namespace kvw::test
