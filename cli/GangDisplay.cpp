/*
 * Keeps a block of progress bars below the scrolling output of several stations. Follow starts a
 * thread that redraws the bars at a fixed interval, while the station callbacks print text in
 * between. Redraw, OnLogLine and OnMessage take mutex_, clear the bars, write and draw them again;
 * ClearBars and DrawBars take no lock themselves and rely on the caller's. StopFollowing ends the
 * thread and leaves the last bars standing.
 */
#include "cli/GangDisplay.h"

#include <algorithm>
#include <chrono>
#include <sstream>

#include "app/CommandTable.h"
#include "cli/OutputQueue.h"
#include "cli/StopReason.h"
#include "document/TextSegment.h"
#include "gang/CommandRunner.h"
#include "gang/GangRunner.h"

namespace kvw::cli {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(200);
constexpr int kBarWidth = 30;

std::string BarLine(const std::string& label, const Station& station)
{
    std::string state = station.Running() ? "running" : "idle";
    if (!station.Running()) {
        if (std::optional<StationResult> result = station.LastResult())
            state = result->passed ? "PASS" : "FAIL  " + result->reason;
    }
    ProgressSnapshot progress = station.Progress();
    // Integer division rounds down: position 50 of 200 gives 50 * 30 / 200 = 7 marks. A maximum of
    // 0 must not reach the division, and a position beyond the maximum is capped, since the
    // padding below would otherwise get a negative count.
    int filled = !progress.shown || progress.maximum == 0
        ? 0
        : std::min(kBarWidth, progress.position * kBarWidth / progress.maximum);
    std::string text = progress.shown ? progress.text : std::string();
    // A line break here would make the bar taller than the one row ClearBars counts for it.
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::ostringstream line;
    line << label << "  [" << std::string(static_cast<size_t>(filled), '#')
         << std::string(static_cast<size_t>(kBarWidth - filled), ' ') << "]  " << state;
    if (station.Running() && !text.empty())
        line << "  " << text;
    return line.str();
}

} // namespace

GangDisplay::GangDisplay(
    std::vector<std::string> labels, std::ostream& out, std::ostream& err, bool terminal, bool quiet, JsonEvents* json)
    : labels_(std::move(labels))
    , out_(out)
    , err_(err)
    , terminal_(terminal)
    , quiet_(quiet)
    , json_(json)
{
}

GangDisplay::~GangDisplay()
{
    StopFollowing();
}

void GangDisplay::Follow(const GangRunner& runner)
{
    // Off a terminal runner_ stays null, so DrawBars draws nothing and ClearBars finds nothing to
    // clear.
    if (!terminal_ || redraw_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        runner_ = &runner;
    }
    redraw_ = std::jthread([this](std::stop_token stop) { Redraw(stop); });
}

void GangDisplay::StopFollowing()
{
    if (!redraw_.joinable())
        return;
    redraw_.request_stop();
    // Joined before mutex_ is taken: Redraw may be waiting for it and could then never end.
    redraw_.join();
    std::lock_guard lock(mutex_);
    ClearBars();
    DrawBars();
    barsDrawn_ = 0; // the last state stays on the screen above what follows
    runner_ = nullptr;
}

void GangDisplay::OnLogLine(size_t station, const TextSegment& line)
{
    std::lock_guard lock(mutex_);
    ClearBars();
    if (json_)
        json_->Line(labels_[station], line.text);
    else
        out_ << labels_[station] << ": " << line.text << "\n" << std::flush;
    if (!line.reason.empty())
        err_ << labels_[station] << ": reason: " << ShownReason(line.reason) << "\n" << std::flush;
    DrawBars();
}

void GangDisplay::OnMessage(size_t station, const std::string& text)
{
    std::lock_guard lock(mutex_);
    ClearBars();
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        err_ << labels_[station] << ": " << line << "\n";
    err_ << std::flush;
    DrawBars();
}

void GangDisplay::OnCommandDone(
    size_t station, const CommandRow& command, const CommandResult& result, uint64_t durationMs)
{
    if (json_)
        json_->Result(labels_[station], command.name, result.outcome, result.serial, durationMs);
}

void GangDisplay::OnInformation(size_t station, const std::string& text)
{
    // No lock here, as OnMessage takes mutex_, which is not recursive.
    if (!quiet_)
        OnMessage(station, text);
}

void GangDisplay::Redraw(std::stop_token stop)
{
    // The wait needs some mutex; a local one leaves mutex_ free for log lines meanwhile. The stop
    // token ends the wait early.
    std::mutex sleep;
    std::unique_lock sleeping(sleep);
    while (!wake_.wait_for(sleeping, stop, kRedrawInterval, [&stop] { return stop.stop_requested(); })) {
        // Behind a slow terminal the next redraw will do: the bars need not queue up.
        if (OutputQueue::Behind(err_))
            continue;
        std::lock_guard lock(mutex_);
        ClearBars();
        DrawBars();
    }
}

void GangDisplay::ClearBars()
{
    // Moves the cursor up to the first bar and erases to the end of the screen. Skipped for 0,
    // which terminals take as one row up.
    if (barsDrawn_ > 0)
        err_ << "\033[" << barsDrawn_ << "A\r\033[J";
    barsDrawn_ = 0;
}

void GangDisplay::DrawBars()
{
    if (runner_ == nullptr)
        return;
    // Pushes out pending log text first, so that it lands above the bars.
    out_ << std::flush;
    for (size_t i = 0; i < runner_->size(); ++i)
        err_ << BarLine(labels_[i], runner_->station(i)) << "\033[K\n";
    err_ << std::flush;
    barsDrawn_ = runner_->size();
}

} // namespace kvw::cli
