#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kvw {

// The settings that Sys_Record.INI carries from one run to the next, holding the values of a
// first run until a record is read.
struct RecordItems {
    int32_t comPort = 1; // a COM number from 1 to 255; any other value names no port and opens none
    std::string filePath = "None";
    std::string deviceName = "None";
    std::string deviceInformation = "None";
    // The chip's configuration value (0 to 8): the record has always called it its fuse size.
    int32_t deviceFuseSize = 0;
    uint32_t deviceSize = 65536;
    int32_t autoFunction = 0;
    std::string autoContent = "None";
    uint32_t bufferSize = 0;
    uint32_t bufferSum = 0;
    uint32_t bufferStartAddress = 0;
    uint32_t bufferEndAddress = 0;
    int32_t fileNumber = 0;

    bool operator==(const RecordItems&) const = default;
};

struct ParsedRecord {
    RecordItems items; // every item assigned: what the text lacks is empty text or 0
    bool formatOk = false; // the end mark stood where the count put it
};

// The record text: a count line, one "value;//label" line per item, and the end line.
ParsedRecord ParseRecord(std::string_view text);
std::string FormatRecord(const RecordItems& items);

} // namespace kvw
