/*
 * Keeps a progress bar on one line of err by returning to its start and overwriting it. Show()
 * takes the time and byte count that the figures are measured from, StepIt() advances and redraws
 * while shown, and Hide() erases what was drawn.
 */
#include "cli/TerminalProgress.h"

#include <algorithm>
#include <cstdio>

#include "cli/OutputQueue.h"
#include "platform/Terminal.h"

namespace kvw::cli {

namespace {

std::string Minutes(uint64_t ms)
{
    const uint64_t seconds = ms / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
        static_cast<unsigned long long>(seconds % 60));
    return text;
}

std::string Rate(uint64_t bytes, uint64_t elapsedMs)
{
    const double perSecond
        = elapsedMs == 0 ? 0.0 : static_cast<double>(bytes) * 1000.0 / static_cast<double>(elapsedMs);
    char text[32];
    if (perSecond >= 1000.0)
        std::snprintf(text, sizeof text, "%.1f kB/s", perSecond / 1000.0);
    else
        std::snprintf(text, sizeof text, "%.0f B/s", perSecond);
    return text;
}

} // namespace

TerminalProgress::TerminalProgress(Clock& clock, std::ostream& err, std::function<uint64_t()> lineBytes)
    : clock_(clock)
    , err_(err)
    , lineBytes_(std::move(lineBytes))
    , enabled_(ErrorStreamIsTerminal())
{
}

void TerminalProgress::StepIt()
{
    // Like the bar control, stepping past the end starts again from zero.
    position_ += step_;
    if (position_ > maximum_)
        position_ = 0;
    if (enabled_ && shown_)
        Draw();
}

void TerminalProgress::Show()
{
    // Taken only when going from hidden to shown, so a repeated Show() does not restart the
    // elapsed time.
    if (!shown_) {
        shownAtMs_ = clock_.NowMs();
        bytesAtShow_ = lineBytes_();
    }
    shown_ = true;
}

void TerminalProgress::Hide()
{
    shown_ = false;
    if (drawn_)
        err_ << "\r\033[K" << std::flush;
    drawn_ = false;
}

std::string TerminalProgress::Timing(uint64_t elapsedMs, uint64_t bytes, int position, int maximum)
{
    // The time left assumes the pace so far: 30000 ms at 25 of 100 gives 30000 * 75 / 25 = 90000
    // ms, shown as 1:30. At position 0 there is no pace and the division would fail, so the dashes
    // stay.
    std::string left = "--:--";
    if (position > 0 && maximum > position)
        left = Minutes(elapsedMs * static_cast<uint64_t>(maximum - position) / static_cast<uint64_t>(position));
    else if (position > 0)
        left = Minutes(0);
    return Minutes(elapsedMs) + " elapsed, " + Rate(bytes, elapsedMs) + ", " + left + " left";
}

void TerminalProgress::Draw()
{
    constexpr int kWidth = 30;
    if (OutputQueue::Behind(err_))
        return;
    // A zero maximum gives a full bar instead of a division by zero; 50 of 200 gives 50 * 30 / 200
    // = 7 marks.
    int filled = maximum_ == 0 ? kWidth : std::min(kWidth, position_ * kWidth / maximum_);
    std::string label = text_;
    // A line break would move the cursor down, and the next carriage return could no longer reach
    // the bar's start.
    std::replace(label.begin(), label.end(), '\n', ' ');
    const std::string timing = Timing(clock_.NowMs() - shownAtMs_, lineBytes_() - bytesAtShow_, position_, maximum_);
    // The closing escape clears to the end of the line, removing what a longer earlier drawing
    // left there.
    err_ << "\r[" << std::string(static_cast<size_t>(filled), '#')
         << std::string(static_cast<size_t>(kWidth - filled), ' ') << "] " << label << "  " << timing << "\033[K"
         << std::flush;
    drawn_ = true;
}

} // namespace kvw::cli
