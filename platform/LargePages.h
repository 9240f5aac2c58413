#pragma once

#include <cstddef>

namespace kvw {

// Asks the system to back a large block that nothing has touched yet with large pages, so that
// filling it takes a page fault every few megabytes in place of one every 4 KiB. Only advice:
// where the system has no such pages, nothing changes.
void PreferLargePages(void* block, size_t bytes);

} // namespace kvw
