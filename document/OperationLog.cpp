/*
 * Appends lines and then tells the views, once per call however many lines came; an empty batch
 * adds nothing and tells nobody.
 */
#include "document/OperationLog.h"

#include <iterator>
#include <utility>

namespace kvw {

void OperationLog::Add(std::string text, std::string reason)
{
    lines_.emplace_back(std::move(text), std::move(reason));
    NotifyViews();
}

void OperationLog::Add(std::vector<TextSegment> lines)
{
    if (lines.empty())
        return;
    lines_.insert(lines_.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    NotifyViews();
}

} // namespace kvw
