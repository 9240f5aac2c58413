#include "platform/LockedFile.h"

#include <windows.h>

#include <algorithm>
#include <optional>

#include "platform/win32/Wide.h"

namespace kvw {

namespace {

HANDLE LockHandle(intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// A synchronous handle reads and writes at the offset an OVERLAPPED names.
OVERLAPPED At(uint64_t offset)
{
    OVERLAPPED position {};
    position.Offset = static_cast<DWORD>(offset);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return position;
}

// ReadFile and WriteFile move at most a DWORD's worth at a time.
DWORD ChunkOf(size_t remaining)
{
    return static_cast<DWORD>(std::min<size_t>(remaining, 1u << 30));
}

} // namespace

LockedFile::~LockedFile()
{
    Close();
}

LockedFile::OpenStatus LockedFile::Open(const std::string& path)
{
    Close();
    std::optional<std::wstring> name = WideFromUtf8(path);
    if (!name)
        return OpenStatus::Failed;
    // Sharing is allowed so that the lock, not the open, tells a second copy that the file is held.
    HANDLE file = ::CreateFileW(name->c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_SHARING_VIOLATION ? OpenStatus::InUse : OpenStatus::Failed;
    // The lock belongs to the handle: a second open refuses even within this process.
    OVERLAPPED whole {};
    if (!::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
        bool heldElsewhere = ::GetLastError() == ERROR_LOCK_VIOLATION;
        ::CloseHandle(file);
        return heldElsewhere ? OpenStatus::InUse : OpenStatus::Failed;
    }
    handle_ = reinterpret_cast<intptr_t>(file);
    return OpenStatus::Open;
}

void LockedFile::Close()
{
    // Closing the handle releases its lock.
    if (IsOpen())
        ::CloseHandle(LockHandle(handle_));
    handle_ = kNoHandle;
}

size_t LockedFile::ReadAt(uint64_t offset, std::span<uint8_t> out) const
{
    size_t done = 0;
    while (IsOpen() && done < out.size()) {
        OVERLAPPED position = At(offset + done);
        DWORD got = 0;
        // Past the end a read fails with ERROR_HANDLE_EOF or delivers nothing: either ends it.
        if (!::ReadFile(LockHandle(handle_), out.data() + done, ChunkOf(out.size() - done), &got, &position)
            || got == 0)
            break;
        done += got;
    }
    return done;
}

bool LockedFile::WriteAt(uint64_t offset, std::span<const uint8_t> data)
{
    if (!IsOpen())
        return false;
    for (size_t done = 0; done < data.size();) {
        OVERLAPPED position = At(offset + done);
        DWORD written = 0;
        if (!::WriteFile(LockHandle(handle_), data.data() + done, ChunkOf(data.size() - done), &written, &position)
            || written == 0)
            return false;
        done += written;
    }
    return true;
}

bool LockedFile::SetLength(uint64_t length)
{
    if (!IsOpen())
        return false;
    FILE_END_OF_FILE_INFO end {};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
    return ::SetFileInformationByHandle(LockHandle(handle_), FileEndOfFileInfo, &end, sizeof end) != 0;
}

uint64_t LockedFile::Length() const
{
    LARGE_INTEGER size {};
    if (!IsOpen() || !::GetFileSizeEx(LockHandle(handle_), &size))
        return 0;
    return static_cast<uint64_t>(size.QuadPart);
}

} // namespace kvw
