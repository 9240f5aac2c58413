#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/AppShell.h"
#include "app/WriterApp.h"
#include "catalog/Catalog.h"
#include "document/SysDoc.h"
#include "platform/posix/PosixSerialPort.h"
#include "session/WriterEngine.h"
#include "sim/WriterSim.h"
#include "tests/support/FakeClock.h"
#include "tests/support/LogLines.h"
#include "tests/support/RecordingProgress.h"
#include "tests/support/RecordingPrompts.h"
#include "tests/support/TempFolder.h"

namespace kvw::test {

// The program's core in a folder holding the sample catalogue, connected on COM1 to a simulated
// Writer over a real pseudo-terminal. Time goes through a fake clock.
class WriterBench {
public:
    // A short bound on each wait for the Writer keeps the silent-Writer cases quick.
    static constexpr int kFirstByteMs = 300;

    // writerGiveUpMs: how long the simulated Writer waits in a half-done exchange; firstByteMs:
    // the program's bound on each wait for the Writer.
    explicit WriterBench(const std::string& chip, sim::Faults faults = {}, int writerGiveUpMs = kWriterGiveUpMs,
        int firstByteMs = kFirstByteMs)
    {
        folder.CopySampleData();
        doc = std::make_unique<SysDoc>(folder.path(), prompts);
        doc->settings.Edit([&](SettingValues& values) { values.deviceName = chip; });
        doc->settings.Edit([&](SettingValues& values) {
            values.deviceSize = DeviceSizeBytes(ReadDeviceInformation(folder.path(), chip).sizeKb);
        });
        sim = std::make_unique<sim::WriterSim>(sim::SimConfig {
            .programFolder = folder.path(), .chipName = chip, .faults = faults, .exchangeTimeoutMs = writerGiveUpMs });
        started = sim->Start() && sim->LinkAs(folder.File("ports/COM1"));
        engine = std::make_unique<WriterEngine>(
            std::make_unique<PosixSerialPort>(clock, clock), clock, prompts, progress, firstByteMs);
        engine->SetResyncQuietMs(writerGiveUpMs + 100);
        app = std::make_unique<WriterApp>(*doc, *engine, clock, prompts, shell);
        doc->settings.Edit([&](SettingValues& values) { values.comPort = 1; });
        started = engine->Connect(1, folder.Folders()) && started;
        prompts.shown.clear(); // the first run's missing record is not the test's concern
    }

    std::vector<std::string> Log() const { return LogLines(*doc); }

    std::vector<uint8_t> Buffer() const
    {
        std::string bytes = folder.Read(kBufferFileName);
        return { bytes.begin(), bytes.end() };
    }

    TempFolder folder;
    RecordingPrompts prompts;
    FakeClock clock;
    RecordingProgress progress;
    AppShell shell;
    std::unique_ptr<SysDoc> doc;
    std::unique_ptr<sim::WriterSim> sim;
    std::unique_ptr<WriterEngine> engine;
    std::unique_ptr<WriterApp> app;
    bool started = false;
};

// An image whose bytes differ from their neighbours' and from one block to the next, so that a
// byte out of place shows.
inline std::vector<uint8_t> Pattern(size_t length)
{
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>((i * 31 + (i >> 9)) & 0xFF);
    return bytes;
}

} // namespace kvw::test
