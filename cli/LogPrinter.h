#pragma once

#include <cstddef>
#include <ostream>

#include "doc/DocumentView.h"

namespace kvw {
class SysDoc;
}

namespace kvw::cli {

// Prints each log line once, as the log pane would show it, and the reason beside a line that
// has one on a line of its own on err: "reason: ...".
class LogPrinter final : public DocumentView {
public:
    LogPrinter(SysDoc& doc, std::ostream& out, std::ostream& err);
    ~LogPrinter() override;
    LogPrinter(const LogPrinter&) = delete;
    LogPrinter& operator=(const LogPrinter&) = delete;

    void OnDocumentUpdate() override;

private:
    SysDoc& doc_;
    std::ostream& out_;
    std::ostream& err_;
    size_t printed_ = 0;
};

} // namespace kvw::cli
