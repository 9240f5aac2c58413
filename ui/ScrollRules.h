#pragma once

#include <optional>

namespace kvw::ui {

enum class ScrollRequest { LineBack, LineForward, PageBack, PageForward, ThumbTrack, ToStart, ToEnd, ThumbRelease };

// What a scroll request is judged on, in pixels.
struct ScrollState {
    int position = 0; // current position of the bar
    int content = 0; // content extent along the bar
    int client = 0; // visible extent along the bar
    int thumb = 0; // where the thumb is being dragged (ThumbTrack)
    int rangeEnd = 0; // last position of the scroll range (ToEnd)
};

// The log pane's own steps: a line is 10 pixels, a page 100. Each gives the new position of an
// accepted request, or nothing for a refused one. The two bars deliberately use different
// thresholds.
class ScrollRules {
public:
    static constexpr int kLineStep = 10;
    static constexpr int kPageStep = 100;
    static constexpr int kLastPageRight = 700;

    static std::optional<int> Vertical(ScrollRequest request, const ScrollState& state);
    static std::optional<int> Horizontal(ScrollRequest request, const ScrollState& state);
};

} // namespace kvw::ui
