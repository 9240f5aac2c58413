#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "gang/StationEvents.h"

namespace kvw {
class GangRunner;
}

namespace kvw::cli {

// The output of a gang run: every log line, reason and message whole and prefixed with its Writer's
// port (a reason as "COM2: reason: ..." on err), and on a terminal one progress line per Writer below them, redrawn in
// place.
class GangDisplay final : public StationEvents {
public:
    // quiet: the messages that only inform are left out.
    GangDisplay(std::vector<std::string> labels, std::ostream& out, std::ostream& err, bool terminal, bool quiet);
    ~GangDisplay() override;
    GangDisplay(const GangDisplay&) = delete;
    GangDisplay& operator=(const GangDisplay&) = delete;

    // Starts redrawing the progress lines of runner's Writers, when on a terminal.
    void Follow(const GangRunner& runner);

    // Stops redrawing and leaves the last progress lines in place.
    void StopFollowing();

    void OnLogLine(size_t station, const TextSegment& line) override;
    void OnMessage(size_t station, const std::string& text) override;
    void OnInformation(size_t station, const std::string& text) override;
    void OnFinished(size_t, const StationResult&) override { }

private:
    void Redraw(std::stop_token stop);
    void ClearBars();
    void DrawBars();

    std::vector<std::string> labels_;
    std::ostream& out_;
    std::ostream& err_;
    bool terminal_;
    bool quiet_;
    const GangRunner* runner_ = nullptr;
    std::mutex mutex_; // one writer of the streams at a time, so lines stay whole
    size_t barsDrawn_ = 0;
    std::condition_variable_any wake_;
    std::jthread redraw_;
};

} // namespace kvw::cli
