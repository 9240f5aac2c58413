/*
 * Passes log lines to the sink once each: an update resumes after the followed_ lines already
 * handed over, which relies on logList never shrinking.
 */
#include "doc/LogFollower.h"

#include <iterator>

#include "doc/SysDoc.h"

namespace kvw {

LogFollower::LogFollower(SysDoc& doc, LineSink sink)
    : doc_(doc)
    , sink_(std::move(sink))
{
    doc_.AddView(*this);
}

LogFollower::~LogFollower()
{
    doc_.RemoveView(*this);
}

void LogFollower::OnDocumentUpdate()
{
    auto line = std::next(doc_.logList.begin(), static_cast<std::ptrdiff_t>(followed_));
    for (; line != doc_.logList.end(); ++line, ++followed_)
        sink_(*line);
}

} // namespace kvw
