#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace kvw::test {

TempFolder::TempFolder()
{
    std::string pattern = (fs::temp_directory_path() / "kvw7310-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void TempFolder::Write(const std::string& name, const std::string& bytes) const
{
    fs::create_directories(fs::path(File(name)).parent_path());
    std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempFolder::Read(const std::string& name) const
{
    std::ifstream in(File(name), std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

bool TempFolder::Exists(const std::string& name) const
{
    return fs::exists(File(name));
}

void TempFolder::CopySampleData() const
{
    const char* dataDir = std::getenv("KVW_DATA_DIR");
    if (!dataDir)
        throw std::runtime_error("KVW_DATA_DIR is not set");
    for (const auto& entry : fs::directory_iterator(dataDir)) {
        auto ext = entry.path().extension();
        if (ext == ".sav" || ext == ".inf" || ext == ".kcs")
            fs::copy_file(entry.path(), File(entry.path().filename().string()), fs::copy_options::overwrite_existing);
    }
}

} // namespace kvw::test
