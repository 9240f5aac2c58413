/*
 * Reads a file front to back through one reused buffer, handing each piece to a callback, and
 * finds the size of a regular file without throwing on file errors.
 */
#include "files/FilePieces.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/FilePath.h"

namespace kvw {

PiecesRead ReadFileInPieces(const std::string& path, const std::function<bool(std::string_view)>& take)
{
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(OpenFile(path, "rb"), &std::fclose);
    if (!file)
        return PiecesRead::Unreadable;
    // The pieces are read straight into this buffer, not copied through stdio's own.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    std::vector<char> piece(kFilePiece);
    for (;;) {
        // A short read is still handed on; only a read of nothing ends the loop, and ferror then
        // tells a failure from the end. The next read overwrites the buffer, so take must not keep
        // its view.
        const size_t got = std::fread(piece.data(), 1, piece.size(), file.get());
        if (got == 0)
            return std::ferror(file.get()) ? PiecesRead::Unreadable : PiecesRead::Done;
        if (!take({ piece.data(), got }))
            return PiecesRead::Stopped;
    }
}

uint64_t RegularFileSize(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path name = PathFromUtf8(path);
    if (!std::filesystem::is_regular_file(name, error))
        return 0;
    const uintmax_t size = std::filesystem::file_size(name, error);
    return error ? 0 : static_cast<uint64_t>(size);
}

} // namespace kvw
