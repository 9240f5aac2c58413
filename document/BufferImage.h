#pragma once

#include <concepts>
#include <string>
#include <utility>

#include "document/BufferFile.h"
#include "document/ChangeNotifier.h"

namespace kvw {

// The buffer image BufferData.bin, read by anyone and changed only through Change, so that its
// views are told of every change.
class BufferImage : public ChangeNotifier {
public:
    BufferFile::OpenStatus Open(const std::string& path) { return file_.Open(path); }
    void Close() { file_.Close(); }

    const BufferFile& File() const { return file_; }

    // Runs change on the image's file, then tells the views, whether or not the change went
    // through; gives back what change returned.
    template <std::invocable<BufferFile&> Step> auto Change(Step&& step)
    {
        auto result = std::forward<Step>(step)(file_);
        NotifyViews();
        return result;
    }

private:
    BufferFile file_;
};

} // namespace kvw
