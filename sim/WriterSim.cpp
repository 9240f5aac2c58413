#include "sim/WriterSim.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "link/Transcript.h"
#include "sim/ChipFolder.h"
#include "sim/PtyLine.h"
#include "sim/WriterDevice.h"
#include "sim/WriterLine.h"

namespace kvw::sim {

namespace {

// Between exchanges the Writer looks up this often, so that WaitIdle can tell a quiet line.
constexpr int kQuietTickMs = 20;

} // namespace

struct WriterSim::Impl {
    explicit Impl(const SimConfig& settings)
        : config(settings)
        , line(pty, transcript, settings.paced, settings.exchangeTimeoutMs)
        , device(settings, ChipFolder(settings.programFolder, settings.chipName))
    {
        line.SetFaults(settings.faults);
    }

    void Serve()
    {
        while (line.alive()) {
            if (auto code = line.AwaitExchange(kQuietTickMs))
                device.Serve(*code, line);
            else
                NoteQuiet(false);
        }
        NoteQuiet(true);
    }

    void NoteQuiet(bool lineEnded)
    {
        {
            std::lock_guard lock(quietMutex);
            ++quietTicks;
            ended = ended || lineEnded;
        }
        quiet.notify_all();
    }

    SimConfig config;
    PtyLine pty;
    Transcript transcript;
    WriterLine line;
    WriterDevice device;
    bool started = false; // a simulator starts once; after Stop it stays stopped
    std::thread thread;

    mutable std::mutex quietMutex;
    mutable std::condition_variable quiet;
    long quietTicks = 0;
    bool ended = false;
};

WriterSim::WriterSim(SimConfig config)
    : impl_(std::make_unique<Impl>(config))
{
}

WriterSim::~WriterSim()
{
    Stop();
}

bool WriterSim::Start()
{
    if (impl_->started)
        return impl_->thread.joinable();
    impl_->started = true;
    if (!impl_->pty.Open() || !impl_->transcript.Open(impl_->config.transcriptPath))
        return false;
    impl_->thread = std::thread([this] { impl_->Serve(); });
    return true;
}

void WriterSim::Stop()
{
    if (!impl_->thread.joinable())
        return;
    impl_->pty.RequestStop();
    impl_->thread.join();
}

const std::string& WriterSim::slavePath() const
{
    return impl_->pty.slavePath();
}

bool WriterSim::LinkAs(const std::string& path) const
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path link(path);
    if (link.has_parent_path())
        fs::create_directories(link.parent_path(), error);
    fs::remove(link, error);
    fs::create_symlink(slavePath(), link, error);
    return !error;
}

void WriterSim::SetFaults(const Faults& faults)
{
    impl_->line.SetFaults(faults);
}

std::vector<uint8_t> WriterSim::Memory() const
{
    return impl_->device.Memory();
}

void WriterSim::SetMemory(const std::vector<uint8_t>& memory)
{
    impl_->device.SetMemory(memory);
}

bool WriterSim::Locked() const
{
    return impl_->device.Locked();
}

uint8_t WriterSim::ConfigValue() const
{
    return impl_->device.ConfigValue();
}

void WriterSim::SetConfigValue(uint8_t value)
{
    impl_->device.SetConfigValue(value);
}

ExchangeRecord WriterSim::LastExchange() const
{
    return impl_->device.LastExchange();
}

std::vector<uint8_t> WriterSim::Firmware() const
{
    return impl_->device.loader().Firmware();
}

bool WriterSim::InLoader() const
{
    return impl_->device.loader().active();
}

// The second quiet tick after the call began after it: a whole tick in which nothing arrived
// and no exchange was under way. A line that has ended is idle for good.
bool WriterSim::WaitIdle(int timeoutMs) const
{
    std::unique_lock lock(impl_->quietMutex);
    long target = impl_->quietTicks + 2;
    return impl_->quiet.wait_for(
        lock, std::chrono::milliseconds(timeoutMs), [&] { return impl_->ended || impl_->quietTicks >= target; });
}

// The bound is read after the wait is seen: a wait seen under way was begun with it, or the
// Writer has given that exchange up since.
WriterSim::LineState WriterSim::State() const
{
    {
        std::lock_guard lock(impl_->quietMutex);
        if (impl_->ended)
            return { .awaitsProgram = true, .givesUpAfterMs = LineState::kNever, .stallMs = 0, .stall = 0 };
    }
    bool awaits = impl_->pty.AwaitsInput();
    int stallMs = impl_->pty.PausingMs();
    return { .awaitsProgram = awaits,
        .givesUpAfterMs = impl_->line.givesUpAfterMs(),
        .stallMs = stallMs,
        .stall = impl_->pty.pauses() };
}

} // namespace kvw::sim
