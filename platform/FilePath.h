#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace kvw {

// The program keeps every file name in UTF-8; the system's own form (wide on Windows) is made
// only where a file is opened. Neither conversion throws: a name that is not valid UTF-8 gives
// an empty path, which opens nothing.
std::filesystem::path PathFromUtf8(const std::string& name);
std::string Utf8FromPath(const std::filesystem::path& path);

// std::fopen for a UTF-8 name.
std::FILE* OpenFile(const std::string& name, const char* mode);

} // namespace kvw
