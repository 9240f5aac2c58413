/*
 * Translates between BufferFill values and their command-line words through one table, matching
 * words exactly, so "Zero" gives nullopt.
 */
#include "files/BufferFillName.h"

#include <algorithm>
#include <utility>

namespace kvw {

namespace {

// BufferFillName dereferences its search result directly, so each BufferFill value must have a row
// here.
constexpr std::pair<BufferFill, const char*> kNames[] = {
    { BufferFill::AllZero, "zero" },
    { BufferFill::AllFull, "full" },
    { BufferFill::DontCare, "keep" },
};

} // namespace

std::optional<BufferFill> BufferFillNamed(const std::string& name)
{
    auto found = std::ranges::find_if(kNames, [&name](const auto& row) { return name == row.second; });
    if (found == std::end(kNames))
        return std::nullopt;
    return found->first;
}

std::string BufferFillName(BufferFill fill)
{
    return std::ranges::find(kNames, fill, &std::pair<BufferFill, const char*>::first)->second;
}

} // namespace kvw
