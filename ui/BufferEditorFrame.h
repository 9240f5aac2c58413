#pragma once

#include <QMainWindow>
#include <cstdint>

#include "files/EditorImage.h"

namespace kvw {
class BufferFile;
class Prompts;
} // namespace kvw

namespace kvw::ui {

class BufferEditorDelivering;
class BufferEditorView;
class FileChooser;

// A buffer editor window: its own copy of the buffer image, the hex view, and the menu items
// Save and Close. Edits stay in the copy until saved to a file of the user's choice; each window
// is independent of the document and of the others, and deletes itself when closed.
class BufferEditorFrame final : public QMainWindow {
    Q_OBJECT

public:
    static constexpr const char* kTitle = "TestName";

    // owner: the main window, which the editor stays in front of. size: the chip's deviceSize.
    BufferEditorFrame(
        const BufferFile& bufferFile, uint32_t size, FileChooser& files, Prompts& prompts, QWidget* owner);

    // Opens a further editor on the buffer as it is now, shown and active.
    static BufferEditorFrame& Open(
        const BufferFile& bufferFile, uint32_t size, FileChooser& files, Prompts& prompts, QWidget* owner);

    void OnSave();
    void OnClose();

    const EditorImage& image() const { return image_; }
    BufferEditorView& view() const { return *view_; }
    BufferEditorDelivering& delivering() const { return *delivering_; }

private:
    void CreateMenu();

    EditorImage image_;
    FileChooser& files_;
    Prompts& prompts_;
    BufferEditorDelivering* delivering_ = nullptr; // a child: it goes with the window
    BufferEditorView* view_ = nullptr;
};

} // namespace kvw::ui
