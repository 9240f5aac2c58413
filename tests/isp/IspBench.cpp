/*
 * Builds the surroundings of a firmware update test and turns the bytes the program sent back into
 * readable steps. One constructor starts a simulated Writer and makes a serial port for it, the
 * other uses a scripted port; both copy the sample data first and end in Connect. After an update,
 * the simulator's transcript is reduced to the program's bytes and parsed into steps and blocks.
 * That last path needs the simulator, so a bench built on a scripted line must not take it.
 */
#include "tests/isp/IspBench.h"

#include <cstdio>
#include <sstream>

#include "link/WriterCodes.h"
#include "platform/posix/PosixSerialPort.h"
#include "tests/support/LogLines.h"

namespace kvw::test {

namespace {

constexpr const char* kTranscript = "transcript.txt";

std::string StepLine(const char* format, unsigned value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

Bytes ProgramBytesOf(const std::string& transcript)
{
    Bytes sent;
    std::istringstream lines(transcript);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string stamp;
        std::string direction;
        // A line is read as a stamp, a direction and then hex bytes. A word that does not start as
        // a hex number makes std::stoul throw.
        words >> stamp >> direction;
        if (direction != "PC>")
            continue;
        for (std::string hex; words >> hex;)
            sent.push_back(static_cast<uint8_t>(std::stoul(hex, nullptr, 16)));
    }
    return sent;
}

} // namespace

LoaderStream ParseLoaderStream(const Bytes& sent)
{
    LoaderStream stream { .raw = sent };
    size_t p = 0;
    // The length is tested first, so a command cut off at the end is not read past the data.
    auto guardedAt = [&](size_t length) {
        return p + length <= sent.size() && sent[p + length - 2] == kLoaderGuard[0]
            && sent[p + length - 1] == kLoaderGuard[1];
    };
    while (p < sent.size()) {
        uint8_t code = sent[p];
        // A header's second byte is the high byte of the block's last address: 0x03 gives (3 - 1)
        // << 8 = 0x200, the start of the block that ends at 0x03FF. A zero or absent byte wraps
        // and is masked to 0xFF00.
        uint32_t address = ((p + 1 < sent.size() ? sent[p + 1] : 0u) - 1u) << 8 & 0xFFFF;
        if (code == kOpEnterLoader) {
            stream.steps.push_back("enter");
            p += 1;
        } else if ((code == kLoaderVersionQuery || code == kLoaderVersionQueryAgain) && guardedAt(4)
            && sent[p + 1] == 0xFF) {
            stream.steps.push_back(StepLine("version %02X", code));
            p += 4;
        } else if (code == kLoaderErase && guardedAt(3)) {
            stream.steps.push_back("erase");
            p += 3;
        } else if (code == kLoaderBlockHeader && guardedAt(7) && sent[p + 2] == 0xFF
            && sent[p + 3] == static_cast<uint8_t>((address - 1) >> 8) && sent[p + 4] == 0xFF) {
            stream.steps.push_back(StepLine("header %04X", address));
            p += 7;
            // With fewer than 512 bytes left, the header stays a lone step and what follows is
            // read as commands. A block sent again replaces the earlier data at its address.
            if (sent.size() - p >= 512) {
                stream.steps.push_back(StepLine("data %04X", address));
                stream.blocks[address]
                    = Bytes(sent.begin() + static_cast<long>(p), sent.begin() + static_cast<long>(p + 512));
                p += 512;
            }
        } else if (code == kLoaderBlockRepeat && guardedAt(5) && sent[p + 2] == 0xFF) {
            stream.steps.push_back(StepLine("repeat %04X", address));
            p += 5;
        } else if (code == kLoaderLeave && guardedAt(5) && sent[p + 1] == 0xFF && sent[p + 2] == 0xFF) {
            stream.steps.push_back("leave");
            p += 5;
        } else if (code == kLoaderPassed) {
            stream.steps.push_back("confirm");
            p += 1;
        } else {
            stream.steps.push_back(StepLine("unknown %02X", code));
            // Moving on by one byte lets the loop end on any input and pick up the next command it
            // knows.
            p += 1;
        }
    }
    return stream;
}

IspBench::IspBench(sim::SimConfig config)
{
    folder.CopySampleData();
    config.programFolder = folder.path();
    config.chipName = "KV16A08";
    config.transcriptPath = folder.File(kTranscript);
    sim = std::make_unique<sim::WriterSim>(config);
    // The link has to exist before Connect opens COM1. A constructor has no result, so a failure
    // is kept in started for the test to assert.
    started = sim->Start() && sim->LinkAs(folder.File("ports/COM1"));
    Connect(std::make_unique<PosixSerialPort>(clock, clock));
}

IspBench::IspBench(ScriptedLine& line)
{
    folder.CopySampleData();
    started = true;
    Connect(std::make_unique<ScriptedPort>(line));
}

void IspBench::Connect(std::unique_ptr<SerialPort> port)
{
    doc = std::make_unique<SysDoc>(folder.path(), prompts);
    engine = std::make_unique<WriterEngine>(std::move(port), clock, prompts, progress, kFirstByteMs);
    // Whether the port opened shows in the exchanges each test looks at.
    (void)engine->Connect(1, folder.Folders());
    prompts.shown.clear(); // the first run's missing record is not the test's concern
}

bool IspBench::Update(const std::optional<std::string>& name)
{
    return OnUpdateIsp(*doc, *engine, [&]() -> std::optional<std::string> {
        if (!name)
            return std::nullopt;
        return folder.File(*name);
    }).passed();
}

std::vector<std::string> IspBench::Log() const
{
    return LogLines(*doc);
}

LoaderStream IspBench::Sent() const
{
    sim->WaitIdle();
    return ParseLoaderStream(ProgramBytesOf(folder.Read(kTranscript)));
}

} // namespace kvw::test
