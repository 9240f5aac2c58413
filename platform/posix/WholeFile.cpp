#include "platform/WholeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace kvw {

namespace {

// One write for the whole file; the loop only takes up what the system left of it.
bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Takes the file's blocks in one step, so that the writes only fill them: a filesystem that
// allocates late (ext4) would otherwise reserve blocks page by page as the bytes come, up to a
// fifth of the time a large file takes. Only a help: where it fails, the writes allocate as they go.
void Preallocate([[maybe_unused]] int fd, [[maybe_unused]] size_t size)
{
#ifdef __linux__
    if (size > 0)
        static_cast<void>(::fallocate(fd, 0, 0, static_cast<off_t>(size)));
#endif
}

// Makes the rename itself durable; a failure here no longer puts the new content at risk.
void SyncFolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    char chunk[4096];
    ssize_t got;
    while ((got = ::read(fd, chunk, sizeof chunk)) != 0) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        text.append(chunk, static_cast<size_t>(got));
    }
    ::close(fd);
    return text;
}

namespace {

std::string TemporaryOf(const std::string& path)
{
    return path + ".tmp";
}

} // namespace

bool ReplaceWholeFile(const std::string& path, std::string_view bytes, Replacement replacement)
{
    const bool durable = replacement == Replacement::Durable;
    std::string temporary = TemporaryOf(path);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    Preallocate(fd, bytes.size());
    bool written = WriteAll(fd, bytes) && (!durable || ::fsync(fd) == 0);
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    if (durable)
        SyncFolderOf(path);
    return true;
}

void RemoveStrayTemporary(const std::string& path)
{
    ::unlink(TemporaryOf(path).c_str());
}

} // namespace kvw
