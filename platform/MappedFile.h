#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kvw {

// A file's bytes mapped read-only into memory for the object's life: the system brings them in
// as they are touched, with no copy into a buffer of the program's, so a large file's parts go
// straight from the system's cache to where they are needed.
class MappedFile {
public:
    // nullopt when the file (UTF-8 name) cannot be opened or mapped, as a pipe cannot.
    static std::optional<MappedFile> Open(const std::string& path);

    MappedFile(MappedFile&& other) noexcept
        : view_(other.view_)
        , size_(other.size_)
    {
        other.view_ = nullptr;
        other.size_ = 0;
    }
    MappedFile& operator=(MappedFile&&) = delete;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    std::string_view bytes() const { return { static_cast<const char*>(view_), size_ }; }

private:
    MappedFile(const void* view, size_t size)
        : view_(view)
        , size_(size)
    {
    }

    const void* view_; // nullptr for an empty file, which maps nothing
    size_t size_;
};

} // namespace kvw
