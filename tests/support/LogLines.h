#pragma once

#include <string>
#include <vector>

#include "document/SysDoc.h"

namespace kvw::test {

// The texts of the document's log, oldest first.
inline std::vector<std::string> LogLines(const SysDoc& doc)
{
    std::vector<std::string> lines;
    for (const auto& entry : doc.log.Lines())
        lines.push_back(entry.text);
    return lines;
}

} // namespace kvw::test
