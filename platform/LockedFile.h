#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kvw {

// A file held open for reading and writing at offsets, and locked against every other open
// of it (another process, or another LockedFile in this one) until it is closed.
class LockedFile {
public:
    enum class OpenStatus { Open, InUse, Failed };

    LockedFile() = default;
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    ~LockedFile();

    // Creates the file when missing, keeps its contents otherwise. path is UTF-8.
    OpenStatus Open(const std::string& path);
    void Close();
    bool IsOpen() const { return handle_ != kNoHandle; }

    // Reads up to out.size() bytes at offset; bytes past the end are not delivered.
    size_t ReadAt(uint64_t offset, std::span<uint8_t> out) const;
    bool WriteAt(uint64_t offset, std::span<const uint8_t> data);
    bool SetLength(uint64_t length);
    uint64_t Length() const;

private:
    // A descriptor or a HANDLE; -1 is the closed value of both.
    static constexpr intptr_t kNoHandle = -1;

    intptr_t handle_ = kNoHandle;
};

} // namespace kvw
