#pragma once

#include <string>
#include <string_view>

#include "files/ReadOutcome.h"

namespace kvw {

class ImageBuilder;

// The loadable bytes of an ELF file (32- or 64-bit, either byte order, any machine) at their load
// addresses: every allocated section with contents, placed at its segment's physical address plus
// its offset in the segment. A file without section headers gives its loadable segments' file
// bytes at their physical addresses. A table, section or segment outside the file, or two
// sections that overlap with different bytes, is Malformed.
ReadOutcome ReadElfBytes(std::string_view file, ImageBuilder& builder);
ReadOutcome ReadElfFile(const std::string& path, ImageBuilder& builder);

} // namespace kvw
