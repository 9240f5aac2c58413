#pragma once

#include <cstdlib>
#include <random>
#include <string>

#include "tests/support/TempFolder.h"

// Other programs that write and read firmware files, run in a scratch folder through a shell.
namespace kvw::test {

// Reproducible pseudo-random bytes.
inline std::string RandomBytes(size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(size, '\0');
    for (char& b : bytes)
        b = static_cast<char>(byte(generator));
    return bytes;
}

inline bool Installed(const char* tool)
{
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// The command's exit status; its messages are not wanted.
inline int RunIn(const TempFolder& folder, const std::string& command)
{
    return std::system(("cd '" + folder.path() + "' && (" + command + ") 2>/dev/null").c_str());
}

} // namespace kvw::test
