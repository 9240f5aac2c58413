#include "cli/LogPrinter.h"

#include <iterator>

#include "doc/SysDoc.h"

namespace kvw::cli {

LogPrinter::LogPrinter(SysDoc& doc, std::ostream& out, std::ostream& err)
    : log_(doc.log)
    , out_(out)
    , err_(err)
{
    log_.AddView(*this);
}

LogPrinter::~LogPrinter()
{
    log_.RemoveView(*this);
}

void LogPrinter::OnDocumentUpdate()
{
    for (; printed_ < log_.Lines().size(); ++printed_) {
        auto line = std::next(log_.Lines().begin(), static_cast<std::ptrdiff_t>(printed_));
        out_ << line->text << "\n" << std::flush;
        if (!line->reason.empty())
            err_ << "reason: " << line->reason << "\n" << std::flush;
    }
}

} // namespace kvw::cli
