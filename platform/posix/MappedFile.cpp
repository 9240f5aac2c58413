/*
 * Maps a whole regular file read-only into memory and unmaps it on destruction.
 */
#include "platform/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvw {

std::optional<MappedFile> MappedFile::Open(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat status { };
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    const size_t size = regular ? static_cast<size_t>(status.st_size) : 0;
    // mmap refuses a length of zero, so an empty file becomes a null view of size 0; MAP_FAILED
    // stands for a file that is not regular too.
    void* view = !regular ? MAP_FAILED : size == 0 ? nullptr : ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping holds the file by itself.
    ::close(fd);
    if (view == MAP_FAILED)
        return std::nullopt;
    return MappedFile(view, size);
}

MappedFile::~MappedFile()
{
    if (view_ != nullptr)
        ::munmap(const_cast<void*>(view_), size_);
}

} // namespace kvw
