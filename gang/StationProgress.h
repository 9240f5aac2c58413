#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "platform/Progress.h"

namespace kvw {

// What a Writer's progress bar shows at one moment.
struct ProgressSnapshot {
    std::string text;
    int position = 0;
    int maximum = 0;
    bool shown = false;
    std::string step; // the operation under way: "program"
    std::string firmwareVersion; // once this run's handshake was answered
    std::optional<uint64_t> serial; // the serial number stamped into this run's chip
};

// The progress of one Writer of a gang: written by its thread, read by the display's at any time.
class StationProgress final : public Progress {
public:
    void SetRange(uint16_t maximum) override;
    void SetStep(int step) override;
    void SetPos(int position) override;
    void StepIt() override;
    void SetText(const std::string& text) override;
    void Show() override;
    void Hide() override;
    void BeginWaitCursor() override { }
    void EndWaitCursor() override { }

    // What the run has come to, beside the bar: cleared as a run begins.
    void BeginRun();
    void NoteStep(const std::string& step);
    void NoteFirmware(const std::string& version);
    void NoteSerial(uint64_t serial);

    ProgressSnapshot Snapshot() const;

private:
    mutable std::mutex mutex_;
    ProgressSnapshot now_;
    int step_ = 1;
};

} // namespace kvw
