/*
 * Reads a file in one go and replaces one so that its name leads to the old content or the new,
 * not to a half-written mixture. New bytes go to a temporary file beside the target, which is
 * flushed if asked, closed, and then moved over the target. Each step runs only if the writing
 * before it succeeded, save the close, which happens in either case.
 */
#include "platform/WholeFile.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/Wide.h"

namespace kvw {

namespace {

// Closes the handle when the scope ends.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle)
        : handle_(handle)
    {
    }
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }

    // Forgetting the handle keeps the destructor from closing it a second time. Closing when
    // nothing is open counts as success.
    bool Close()
    {
        bool closed = !IsOpen() || ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_;
};

std::string TemporaryOf(const std::string& path)
{
    return path + ".tmp";
}

bool WriteAll(HANDLE file, std::string_view bytes)
{
    while (!bytes.empty()) {
        DWORD written = 0;
        // WriteFile counts in a DWORD, so a piece is at most 1 GiB: 2.5 GiB goes out as 1, 1 and
        // 0.5 when each write is taken whole.
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

} // namespace

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    std::optional<std::wstring> name = WideFromUtf8(path);
    if (!name)
        return std::nullopt;
    FileHandle file(::CreateFileW(name->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen())
        return std::nullopt;
    std::string text;
    char chunk[4096];
    DWORD got = 0;
    // At the end of the file ReadFile succeeds with 0 bytes, which appends nothing and ends the
    // loop; an empty file gives an empty string, not nullopt.
    do {
        if (!::ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr))
            return std::nullopt;
        text.append(chunk, got);
    } while (got > 0);
    return text;
}

bool ReplaceWholeFile(const std::string& path, std::string_view bytes, Replacement replacement)
{
    const bool durable = replacement == Replacement::Durable;
    std::optional<std::wstring> target = WideFromUtf8(path);
    std::optional<std::wstring> temporary = WideFromUtf8(TemporaryOf(path));
    if (!target || !temporary)
        return false;
    FileHandle file(
        ::CreateFileW(temporary->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen())
        return false;
    bool written = WriteAll(file.get(), bytes) && (!durable || ::FlushFileBuffers(file.get()));
    // Close stands first so that it runs even after a failed write. The file was opened without
    // sharing, so the move would be refused while this handle is open.
    written = file.Close() && written;
    // Write-through: a durable move is on the disk when the call returns, like the rename and
    // the folder sync on POSIX.
    const DWORD move = MOVEFILE_REPLACE_EXISTING | (durable ? MOVEFILE_WRITE_THROUGH : 0);
    if (!written || !::MoveFileExW(temporary->c_str(), target->c_str(), move)) {
        ::DeleteFileW(temporary->c_str());
        return false;
    }
    return true;
}

void RemoveStrayTemporary(const std::string& path)
{
    if (std::optional<std::wstring> temporary = WideFromUtf8(TemporaryOf(path)))
        ::DeleteFileW(temporary->c_str());
}

} // namespace kvw
