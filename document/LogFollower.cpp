/*
 * Hands over the log lines after the first followed_; subscribing comes last in the constructor
 * because AddView calls OnDocumentUpdate at once, which needs sink_.
 */
#include "document/LogFollower.h"

#include <iterator>

#include "document/SysDoc.h"

namespace kvw {

LogFollower::LogFollower(SysDoc& doc, LineSink sink)
    : doc_(doc)
    , sink_(std::move(sink))
{
    doc_.log.AddView(*this);
}

LogFollower::~LogFollower()
{
    doc_.log.RemoveView(*this);
}

void LogFollower::OnDocumentUpdate()
{
    auto line = std::next(doc_.log.Lines().begin(), static_cast<std::ptrdiff_t>(followed_));
    for (; line != doc_.log.Lines().end(); ++line, ++followed_)
        sink_(*line);
}

} // namespace kvw
