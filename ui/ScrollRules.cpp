/*
 * Turns a scroll request and the state of a bar into the new position, or into nothing when the
 * request is refused. Vertical and Horizontal each judge line and page steps by thresholds of
 * their own and leave every other request to Common, so a change there reaches both bars.
 */
#include "ui/ScrollRules.h"

namespace kvw::ui {
namespace {

std::optional<int> When(bool accepted, int position)
{
    if (!accepted)
        return std::nullopt;
    return position;
}

// The requests that both bars answer alike.
std::optional<int> Common(ScrollRequest request, const ScrollState& s)
{
    switch (request) {
    case ScrollRequest::ThumbTrack:
        return s.thumb;
    case ScrollRequest::ToStart:
        return 0;
    case ScrollRequest::ToEnd:
        return s.rangeEnd;
    // ThumbRelease ends here: letting go of the thumb moves nothing.
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<int> ScrollRules::Vertical(ScrollRequest request, const ScrollState& s)
{
    int p = s.position;
    switch (request) {
    case ScrollRequest::LineBack:
        return When(p > kLineStep, p - kLineStep);
    case ScrollRequest::LineForward:
        // With content 500 and client 200 the limit is 290: from 289 a line goes to 299, from 290
        // it is refused.
        return When(p < s.content - s.client - kLineStep, p + kLineStep);
    case ScrollRequest::PageBack:
        return When(p > kPageStep, p - kPageStep);
    case ScrollRequest::PageForward:
        return When(p < s.content - kPageStep, p + kPageStep);
    default:
        return Common(request, s);
    }
}

std::optional<int> ScrollRules::Horizontal(ScrollRequest request, const ScrollState& s)
{
    int p = s.position;
    switch (request) {
    case ScrollRequest::LineBack:
        return When(p > 0, p - kLineStep);
    case ScrollRequest::LineForward:
        return When(p < s.content - s.client - kLineStep, p + kLineStep);
    case ScrollRequest::PageBack:
        return When(p > kPageStep, p - kPageStep);
    case ScrollRequest::PageForward:
        return When(p < kLastPageRight, p + kPageStep);
    default:
        return Common(request, s);
    }
}

} // namespace kvw::ui
