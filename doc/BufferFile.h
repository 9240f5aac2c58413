#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "doc/ImageSource.h"

namespace kvw {

// The buffer image BufferData.bin: a raw file in which offset a is chip address a. Held open,
// and locked against a second copy of the program, for the document's whole life.
class BufferFile final : public ImageSource {
public:
    enum class OpenStatus { Open, InUse, Failed };

    BufferFile() = default;
    BufferFile(const BufferFile&) = delete;
    BufferFile& operator=(const BufferFile&) = delete;
    ~BufferFile();

    // Creates the file when missing, keeps its contents otherwise.
    OpenStatus Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Reads up to out.size() bytes at offset; bytes past the end are not delivered.
    size_t ReadAt(uint64_t offset, std::span<uint8_t> out) const override;
    bool WriteAt(uint64_t offset, std::span<const uint8_t> data);
    bool SetLength(uint64_t length);
    uint64_t Length() const;

private:
    int fd_ = -1;
};

} // namespace kvw
