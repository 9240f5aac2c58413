#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "platform/Clock.h"
#include "platform/Progress.h"

namespace kvw::cli {

// A progress bar on err, drawn only when stderr is a terminal, with the time taken, the line's
// bytes per second and the time left. A redraw is left out while err's queue is behind.
class TerminalProgress final : public Progress {
public:
    // lineBytes: the bytes that have crossed the line so far, both ways.
    TerminalProgress(Clock& clock, std::ostream& err, std::function<uint64_t()> lineBytes);

    void SetRange(uint16_t maximum) override { maximum_ = maximum; }
    void SetStep(int step) override { step_ = step; }
    void SetPos(int position) override { position_ = position; }
    void StepIt() override;
    void SetText(const std::string& text) override { text_ = text; }
    void Show() override;
    void Hide() override;
    void BeginWaitCursor() override { }
    void EndWaitCursor() override { }

    // "0:03 elapsed, 11.2 kB/s, 0:04 left": the time left from the share of the bar done so far,
    // "--:--" until a step is done.
    static std::string Timing(uint64_t elapsedMs, uint64_t bytes, int position, int maximum);

private:
    void Draw();

    Clock& clock_;
    std::ostream& err_;
    std::function<uint64_t()> lineBytes_;
    bool enabled_;
    bool shown_ = false;
    bool drawn_ = false;
    uint16_t maximum_ = 100;
    int step_ = 10;
    int position_ = 0;
    std::string text_;
    uint64_t shownAtMs_ = 0;
    uint64_t bytesAtShow_ = 0;
};

} // namespace kvw::cli
