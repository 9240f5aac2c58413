/*
 * Keeps one file open under an exclusive lock and reads and writes it at given offsets. Open
 * stores the descriptor after the lock is won, and the other methods test IsOpen first, so after a
 * failed Open reads give nothing, writes are refused and the length is 0.
 */
#include "platform/LockedFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kvw {

namespace {

int Descriptor(intptr_t handle)
{
    return static_cast<int>(handle);
}

} // namespace

LockedFile::~LockedFile()
{
    Close();
}

LockedFile::OpenStatus LockedFile::Open(const std::string& path)
{
    Close();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return OpenStatus::Failed;
    // flock belongs to the open file description: a second open refuses even within this process.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Read before close, which may change errno.
        bool heldElsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        return heldElsewhere ? OpenStatus::InUse : OpenStatus::Failed;
    }
    handle_ = fd;
    return OpenStatus::Open;
}

void LockedFile::Close()
{
    if (IsOpen())
        ::close(Descriptor(handle_));
    handle_ = kNoHandle;
}

size_t LockedFile::ReadAt(uint64_t offset, std::span<uint8_t> out) const
{
    size_t done = 0;
    while (IsOpen() && done < out.size()) {
        // A call may deliver less than asked: with 60 of 100 bytes read, the next asks for 40 at
        // offset + 60.
        ssize_t got
            = ::pread(Descriptor(handle_), out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file; it and an error both show as a short count.
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    return done;
}

bool LockedFile::WriteAt(uint64_t offset, std::span<const uint8_t> data)
{
    if (!IsOpen())
        return false;
    for (size_t done = 0; done < data.size();) {
        ssize_t written
            = ::pwrite(Descriptor(handle_), data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
        if (written < 0 && errno == EINTR)
            continue;
        // What earlier rounds wrote stays in the file.
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

bool LockedFile::SetLength(uint64_t length)
{
    return IsOpen() && ::ftruncate(Descriptor(handle_), static_cast<off_t>(length)) == 0;
}

// A closed file and a failed fstat also give 0, so 0 does not prove the file empty.
uint64_t LockedFile::Length() const
{
    struct stat info { };
    if (!IsOpen() || ::fstat(Descriptor(handle_), &info) != 0)
        return 0;
    return static_cast<uint64_t>(info.st_size);
}

} // namespace kvw
