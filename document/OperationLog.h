#pragma once

#include <list>
#include <string>
#include <vector>

#include "document/ChangeNotifier.h"
#include "document/TextSegment.h"

namespace kvw {

// The operation log: it only grows, and its views are told of every line added.
class OperationLog : public ChangeNotifier {
public:
    const std::list<TextSegment>& Lines() const { return lines_; }

    // reason: why the line's operation failed, shown beside the line; empty for none.
    void Add(std::string text, std::string reason = {});
    // Lines that belong together reach the views at once, so that a result line keeps its
    // reason in sight below its lines of detail.
    void Add(std::vector<TextSegment> lines);

private:
    std::list<TextSegment> lines_;
};

} // namespace kvw
