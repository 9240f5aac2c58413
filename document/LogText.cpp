/*
 * Joins log lines into text, each ended by a newline, and saves it as a whole file; an empty
 * reason adds no tab.
 */
#include "document/LogText.h"

#include "platform/WholeFile.h"

namespace kvw {

std::string LogText(std::span<const TextSegment> lines)
{
    std::string text;
    for (const TextSegment& line : lines) {
        text += line.text;
        if (!line.reason.empty())
            text += "\treason: " + line.reason;
        text += '\n';
    }
    return text;
}

bool SaveLogText(const std::string& path, std::span<const TextSegment> lines)
{
    return ReplaceWholeFile(path, LogText(lines));
}

} // namespace kvw
