#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/SysDoc.h"
#include "ops/UpdateIsp.h"
#include "platform/Progress.h"
#include "platform/SerialPort.h"
#include "session/WriterEngine.h"
#include "sim/WriterSim.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RecordingPrompts.h"
#include "tests/support/TempFolder.h"

namespace kvw::test {

using Bytes = std::vector<uint8_t>;

// Every text, range and step of the progress display, in order.
class IspProgress final : public Progress {
public:
    void SetRange(uint16_t maximum) override { ranges.push_back(maximum); }
    void SetStep(int) override { }
    void SetPos(int) override { }
    void StepIt() override { stepTexts.push_back(texts.empty() ? std::string() : texts.back()); }
    void SetText(const std::string& text) override
    {
        texts.push_back(text);
        if (onText)
            onText(text);
    }
    void Show() override { visible = true; }
    void Hide() override { visible = false; }
    void BeginWaitCursor() override { ++waitDepth; }
    void EndWaitCursor() override { --waitDepth; }

    std::vector<uint16_t> ranges;
    std::vector<std::string> texts;
    std::vector<std::string> stepTexts; // the text shown when the bar stepped
    bool visible = false;
    int waitDepth = 0;
    std::function<void(const std::string&)> onText;
};

// A loader reduced to one reply byte per command, chosen by the command's first byte; block data
// get no reply. Keeps every write of the program.
struct ScriptedLine {
    std::map<uint8_t, uint8_t> replies;
    std::vector<Bytes> writes;
    std::deque<uint8_t> pending;

    size_t CountWrites(uint8_t code) const
    {
        size_t count = 0;
        for (const Bytes& write : writes)
            count += write.size() < 512 && write[0] == code ? 1 : 0;
        return count;
    }
};

class ScriptedPort final : public SerialPort {
public:
    explicit ScriptedPort(ScriptedLine& line)
        : line_(line)
    {
    }

    PortOpenStatus Open(const std::string&) override { return PortOpenStatus::Open; }
    void Close() override { }
    bool SetBitRate(uint32_t) override { return true; }
    void Purge() override { line_.pending.clear(); }
    void DiscardOutput() override { }
    std::optional<size_t> Write(std::span<const uint8_t> bytes) override
    {
        line_.writes.emplace_back(bytes.begin(), bytes.end());
        auto reply = line_.replies.find(bytes[0]);
        if (bytes.size() < 512 && reply != line_.replies.end())
            line_.pending.push_back(reply->second);
        return bytes.size();
    }
    std::optional<size_t> Read(std::span<uint8_t> buffer) override
    {
        size_t count = std::min(buffer.size(), line_.pending.size());
        for (size_t i = 0; i < count; ++i) {
            buffer[i] = line_.pending.front();
            line_.pending.pop_front();
        }
        return count;
    }
    PortWait WaitForData(int) override { return line_.pending.empty() ? PortWait::TimedOut : PortWait::Data; }

private:
    ScriptedLine& line_;
};

// What the program sent to the loader, as readable steps ("enter", "version 10", "erase",
// "header FC00", "data FC00", "repeat FC00", "confirm", "leave"; "unknown XX" for anything
// else), with the data of each block as sent.
struct LoaderStream {
    Bytes raw;
    std::vector<std::string> steps;
    std::map<uint32_t, Bytes> blocks;
};

LoaderStream ParseLoaderStream(const Bytes& sent);

// The update in a folder holding the sample catalogue, on COM1, with a fake clock: against the
// simulated Writer over a real pseudo-terminal, or against a scripted loader.
class IspBench {
public:
    // A short bound on each wait for the Writer keeps the silent-Writer cases quick.
    static constexpr int kFirstByteMs = 300;

    explicit IspBench(sim::SimConfig config = {});
    explicit IspBench(ScriptedLine& line);

    // The update with the file dialog answering folder + name, or cancelled for nullopt.
    bool Update(const std::optional<std::string>& name);

    std::vector<std::string> Log() const;

    // Everything the program sent to the simulated Writer, once it has dealt with all of it.
    LoaderStream Sent() const;

    TempFolder folder;
    RecordingPrompts prompts;
    FakeClock clock;
    IspProgress progress;
    std::unique_ptr<SysDoc> doc;
    std::unique_ptr<sim::WriterSim> sim;
    std::unique_ptr<WriterEngine> engine;
    bool started = false;

private:
    void Connect(std::unique_ptr<SerialPort> port);
};

} // namespace kvw::test
