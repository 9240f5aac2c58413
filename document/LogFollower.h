#pragma once

#include <cstddef>
#include <functional>

#include "document/DocumentView.h"
#include "document/TextSegment.h"

namespace kvw {

class SysDoc;

// Hands each new log line of a document, once and in order, to a function.
class LogFollower final : public DocumentView {
public:
    using LineSink = std::function<void(const TextSegment& line)>;

    LogFollower(SysDoc& doc, LineSink sink);
    ~LogFollower() override;
    LogFollower(const LogFollower&) = delete;
    LogFollower& operator=(const LogFollower&) = delete;

    void OnDocumentUpdate() override;

private:
    SysDoc& doc_;
    LineSink sink_;
    size_t followed_ = 0;
};

} // namespace kvw
