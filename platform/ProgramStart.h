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

// Whatever umask the program was started with, what it creates from now on (the record, the
// store and its journal, the settings, traces, saved images, folders) is its user's alone: files
// 0600, folders 0700. The record holds the line's numbers and the settings its server; no other
// user of the computer should be able to change, or read, either. Nothing to do on Windows,
// whose user folders are the user's already.
void KeepNewFilesPrivate();

} // namespace kvw
