#pragma once

#include <string>
#include <vector>

namespace kvw {

// The words after the program's name on a Windows command line, split by the system's rules
// and in UTF-8.
std::vector<std::string> ArgumentsFromCommandLine(const wchar_t* commandLine);

} // namespace kvw
