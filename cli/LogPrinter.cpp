/*
 * Registers as a view of the document and, on each update, writes the log lines past printed_ to
 * out and any reason to err. The destructor unregisters, so doc_ must outlive this object.
 */
#include "cli/LogPrinter.h"

#include <iterator>

#include "doc/SysDoc.h"

namespace kvw::cli {

LogPrinter::LogPrinter(SysDoc& doc, std::ostream& out, std::ostream& err)
    : doc_(doc)
    , out_(out)
    , err_(err)
{
    doc_.AddView(*this);
}

LogPrinter::~LogPrinter()
{
    doc_.RemoveView(*this);
}

void LogPrinter::OnDocumentUpdate()
{
    for (; printed_ < doc_.logList.size(); ++printed_) {
        auto line = std::next(doc_.logList.begin(), static_cast<std::ptrdiff_t>(printed_));
        out_ << line->text << "\n" << std::flush;
        if (!line->reason.empty())
            err_ << "reason: " << line->reason << "\n" << std::flush;
    }
}

} // namespace kvw::cli
