#pragma once

#include <string>
#include <vector>

namespace kvw {

// What the system tells a program as it starts, in UTF-8.

// The folder of the running program file, ending in '/'; argv0 is the last resort.
std::string ProgramFolder(const char* argv0);

// The arguments after the program's name.
std::vector<std::string> ProgramArguments(int argc, char** argv);

} // namespace kvw
