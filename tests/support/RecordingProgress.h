#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Progress.h"

namespace kvw::test {

// Keeps what a transaction did to the progress display.
class RecordingProgress final : public Progress {
public:
    void SetRange(uint16_t maximum) override { ranges.push_back(maximum); }
    void SetStep(int) override { }
    void SetPos(int value) override { position = value; }
    void StepIt() override
    {
        ++position;
        ++steps;
        stepTexts.push_back(text);
        if (onStep)
            onStep(steps);
    }
    void SetText(const std::string& newText) override { text = newText; }
    void Show() override { visible = true; }
    void Hide() override { visible = false; }
    void BeginWaitCursor() override { ++waitDepth; }
    void EndWaitCursor() override { --waitDepth; }

    void Clear() { *this = RecordingProgress(); }

    std::vector<uint16_t> ranges;
    std::vector<std::string> stepTexts; // the text shown at each step
    std::string text;
    int position = 0;
    int steps = 0;
    bool visible = false;
    int waitDepth = 0;
    std::function<void(int steps)> onStep; // after each step, with the steps so far
};

} // namespace kvw::test
