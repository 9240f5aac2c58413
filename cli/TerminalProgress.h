#pragma once

#include <cstdio>
#include <string>

#include "platform/Progress.h"

namespace kvw::cli {

// A progress bar on stderr, drawn only when stderr is a terminal.
class TerminalProgress final : public Progress {
public:
    TerminalProgress();

    void SetRange(uint16_t maximum) override { maximum_ = maximum; }
    void SetStep(int step) override { step_ = step; }
    void SetPos(int position) override { position_ = position; }
    void StepIt() override;
    void SetText(const std::string& text) override { text_ = text; }
    void Show() override { shown_ = true; }
    void Hide() override;
    void BeginWaitCursor() override { }
    void EndWaitCursor() override { }

private:
    void Draw();

    bool enabled_;
    bool shown_ = false;
    bool drawn_ = false;
    uint16_t maximum_ = 100;
    int step_ = 10;
    int position_ = 0;
    std::string text_;
};

} // namespace kvw::cli
