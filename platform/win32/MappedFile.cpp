#include "platform/MappedFile.h"

#include <windows.h>

#include "platform/win32/Wide.h"

namespace kvw {

namespace {

// A read-only view of the whole file, which holds the file by itself; nullptr when it cannot be made.
const void* ViewOf(HANDLE file)
{
    HANDLE mapping = ::CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping == nullptr)
        return nullptr;
    const void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    ::CloseHandle(mapping);
    return view;
}

} // namespace

std::optional<MappedFile> MappedFile::Open(const std::string& path)
{
    std::optional<std::wstring> name = WideFromUtf8(path);
    if (!name)
        return std::nullopt;
    HANDLE file = ::CreateFileW(name->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    LARGE_INTEGER size {};
    const bool regular = ::GetFileType(file) == FILE_TYPE_DISK && ::GetFileSizeEx(file, &size);
    // A file of no bytes cannot be mapped, and needs no view.
    const void* view = regular && size.QuadPart > 0 ? ViewOf(file) : nullptr;
    ::CloseHandle(file);
    if (!regular || (size.QuadPart > 0 && view == nullptr))
        return std::nullopt;
    return MappedFile(view, static_cast<size_t>(size.QuadPart));
}

MappedFile::~MappedFile()
{
    if (view_ != nullptr)
        ::UnmapViewOfFile(view_);
}

} // namespace kvw
