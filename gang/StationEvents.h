#pragma once

#include <cstddef>
#include <string>

namespace kvw {

struct StationResult;
struct TextSegment;

// What the Writers of a gang tell their display. Each call comes on the Writer's own thread,
// with a whole line or message, so a display that writes under one lock never mixes two lines.
class StationEvents {
public:
    virtual ~StationEvents() = default;

    virtual void OnLogLine(size_t station, const TextSegment& line) = 0;
    virtual void OnMessage(size_t station, const std::string& text) = 0;
    // A message that only informs (the start-up connection's banner): told as any other unless
    // the display leaves such out.
    virtual void OnInformation(size_t station, const std::string& text) { OnMessage(station, text); }
    virtual void OnFinished(size_t station, const StationResult& result) = 0;
};

} // namespace kvw
