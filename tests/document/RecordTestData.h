#pragma once

#include <ostream>
#include <string_view>

#include "document/RecordFile.h"

namespace kvw {

// What a first run leaves behind: the record of the default items, 284 bytes.
inline constexpr std::string_view kFirstRunRecord = "14;//Total Items\n"
                                                    "1;//COM PORT\n"
                                                    "None;//File Path\n"
                                                    "None;//Device Name\n"
                                                    "None;//Device Information\n"
                                                    "0;//Device Fuse Size\n"
                                                    "65536;//Device Size\n"
                                                    "0;//Auto Function\n"
                                                    "None;//Auto Content\n"
                                                    "0;//Buffer Size\n"
                                                    "0;//Buffer Sum\n"
                                                    "0;//Buffer Start Address\n"
                                                    "0;//Buffer End Address\n"
                                                    "0;//File Number\n"
                                                    "end;//Check Symbo\n";

// Failure output shows the items as the record text they make.
inline void PrintTo(const RecordItems& items, std::ostream* out)
{
    *out << '\n' << FormatRecord(items);
}

} // namespace kvw
