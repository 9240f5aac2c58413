/*
 * Gives a test its own folder under the system's temporary directory and removes it with the
 * object. The constructor settles path_ once, as UTF-8 text ending in a slash, and the file
 * methods append a name to it and convert the result back to a native path before touching the
 * disk. CopySampleData fills the same folder from the one named by KVW_DATA_DIR.
 */
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "platform/FilePath.h"

namespace fs = std::filesystem;

namespace kvw::test {

TempFolder::TempFolder()
{
    std::random_device seed;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path folder = fs::temp_directory_path() / ("kvw7310-test-" + std::to_string(seed()));
        // False means the folder already exists, so a name in use costs one attempt and a new
        // number is drawn.
        if (fs::create_directory(folder)) {
            path_ = Utf8FromPath(folder) + "/";
            return;
        }
    }
    throw std::runtime_error("no fresh temporary folder");
}

TempFolder::~TempFolder()
{
    // With an error code remove_all reports failure without throwing; a file system exception
    // leaving a destructor would end the test program.
    std::error_code ignored;
    fs::remove_all(PathFromUtf8(path_), ignored);
}

void TempFolder::Write(const std::string& name, const std::string& bytes) const
{
    fs::create_directories(PathFromUtf8(File(name)).parent_path());
    std::ofstream out(PathFromUtf8(File(name)), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempFolder::Read(const std::string& name) const
{
    std::ifstream in(PathFromUtf8(File(name)), std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

bool TempFolder::Exists(const std::string& name) const
{
    return fs::exists(PathFromUtf8(File(name)));
}

void TempFolder::CopySampleData() const
{
    const char* dataDir = std::getenv("KVW_DATA_DIR");
    if (!dataDir)
        throw std::runtime_error("KVW_DATA_DIR is not set");
    for (const auto& entry : fs::directory_iterator(dataDir)) {
        auto ext = entry.path().extension();
        if (ext == ".sav" || ext == ".inf" || ext == ".kcs")
            fs::copy_file(entry.path(), PathFromUtf8(File(Utf8FromPath(entry.path().filename()))),
                fs::copy_options::overwrite_existing);
    }
}

} // namespace kvw::test
