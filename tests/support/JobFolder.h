#pragma once

#include <filesystem>
#include <string>

#include "tests/support/TempFolder.h"

namespace kvw::test {

// Where an engineer makes a job: the sample chips, a 4 KB image.bin outside jobs/ and jobs/ empty.
inline void PrepareJobFolder(const TempFolder& folder)
{
    folder.CopySampleData();
    std::string image(4096, '\0');
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>(i * 13);
    folder.Write("image.bin", image);
    std::filesystem::create_directory(folder.File("jobs"));
}

} // namespace kvw::test
