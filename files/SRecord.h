#pragma once

#include <string>
#include <string_view>

#include "files/ReadOutcome.h"

namespace kvw {

class ImageBuilder;

// Motorola S-records, one a line (LF or CR LF): S1, S2 and S3 data with 16-, 24- and 32-bit
// addresses; S0 headers and S7, S8 and S9 ends (their start address) pass; S5 and S6 counts are
// checked against the data records before them. Every record's length and checksum are checked;
// a bad one is Malformed with its line number and what is wrong.
ReadOutcome ReadSRecordText(std::string_view text, ImageBuilder& builder);
ReadOutcome ReadSRecordFile(const std::string& path, ImageBuilder& builder);

} // namespace kvw
