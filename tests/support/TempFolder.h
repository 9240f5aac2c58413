#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ProgramFolders.h"

namespace kvw::test {

// A fresh folder under the system's temporary directory, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, ending in '/'.
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + name; }
    // Every file of the program in this folder.
    ProgramFolders Folders() const { return ProgramFolders::Single(FolderMode::Chosen, path_); }

    void Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const;

    // Copies the sample catalogue's files (data/) into the folder.
    void CopySampleData() const;

private:
    std::string path_;
};

} // namespace kvw::test
