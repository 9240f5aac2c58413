#include "cli/TerminalProgress.h"

#include <algorithm>

#include "platform/Terminal.h"

namespace kvw::cli {

TerminalProgress::TerminalProgress()
    : enabled_(ErrorStreamIsTerminal())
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

void TerminalProgress::Hide()
{
    shown_ = false;
    if (drawn_)
        std::fputs("\r\033[K", stderr);
    drawn_ = false;
}

void TerminalProgress::Draw()
{
    constexpr int kWidth = 40;
    int filled = maximum_ == 0 ? kWidth : std::min(kWidth, position_ * kWidth / maximum_);
    std::string label = text_;
    std::replace(label.begin(), label.end(), '\n', ' ');
    std::fprintf(
        stderr, "\r[%-*s] %s\033[K", kWidth, std::string(static_cast<size_t>(filled), '#').c_str(), label.c_str());
    std::fflush(stderr);
    drawn_ = true;
}

} // namespace kvw::cli
