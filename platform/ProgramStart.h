#pragma once

#include <string>
#include <vector>

namespace kvw {

// What the system tells a program as it starts, in UTF-8.

// The folder of the running program file, ending in '/'; argv0 is the last resort.
std::string ProgramFolder(const char* argv0);

// The arguments after the program's name.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// A standard stream the program was started without (">&-") would be the next file it opens, and
// what it writes there would go into that file: each gets a stream of its own, standard output one
// whose reader has gone, so that its first write finds the output closed.
void HoldStandardStreams();

} // namespace kvw
