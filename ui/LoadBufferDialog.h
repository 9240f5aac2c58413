#pragma once

#include <string>

#include "files/BufferCommands.h"
#include "ui/TemplateDialog.h"

namespace kvw::ui {

// Dialog 148, "Load & Buffer Setting": where the chosen file goes in the buffer and what fills
// the buffer first. Every Open starts it at "0x0000" with All Full (0xFFh).
class LoadBufferDialog final : public TemplateDialog {
    Q_OBJECT

public:
    // path: the chosen file, in the file system's encoding; its name is shown.
    explicit LoadBufferDialog(std::string path, QWidget* parent = nullptr);

    // The answers, for the Open command after OK.
    OpenRequest Request() const;

private:
    std::string path_;
};

} // namespace kvw::ui
