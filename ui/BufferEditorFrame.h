#pragma once

#include <QKeySequence>
#include <QMainWindow>
#include <cstdint>
#include <optional>
#include <span>

#include "files/EditorImage.h"

class QLabel;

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
// is independent of the document and of the others, and deletes itself when closed. After a
// compare it also holds a copy of the chip's image, which "Chip Image" shows beside the buffer's
// with the differing bytes marked, each pane under its heading ("Buffer", "Chip"); F3 goes to the
// next difference and Shift+F3 back, the status bar saying which of how many it is.
class BufferEditorFrame final : public QMainWindow {
    Q_OBJECT

public:
    static constexpr const char* kTitle = "TestName";

    static constexpr const char* kChipImageText = "Chip Image";

    // owner: the main window, which the editor stays in front of. size: the chip's deviceSize.
    // chipImage: the chip as the last compare read it, empty when there is none.
    BufferEditorFrame(const BufferFile& bufferFile, uint32_t size, std::span<const uint8_t> chipImage,
        FileChooser& files, Prompts& prompts, QWidget* owner);

    // Opens a further editor on the buffer as it is now, shown and active.
    static BufferEditorFrame& Open(const BufferFile& bufferFile, uint32_t size, std::span<const uint8_t> chipImage,
        FileChooser& files, Prompts& prompts, QWidget* owner);

    void OnSave();
    void OnClose();
    void OnShowChipImage();
    // Shows the next differing byte in both views; nothing without a chip image or a difference.
    void OnNextDifference();
    void OnPreviousDifference();

    const EditorImage& image() const { return image_; }
    BufferEditorView& view() const { return *view_; }
    // nullptr until the chip's image is shown.
    BufferEditorView* chipView() const { return chipView_; }
    BufferEditorDelivering& delivering() const { return *delivering_; }
    std::optional<uint32_t> currentDifference() const { return currentDifference_; }
    QString differenceText() const;

private:
    void CreateMenu();
    void AddKey(QKeySequence keys, void (BufferEditorFrame::*command)());
    using DifferenceFinder = std::optional<uint32_t> (*)(
        std::span<const uint8_t> buffer, std::span<const uint8_t> chip, std::optional<uint32_t> from);
    void GoToDifference(DifferenceFinder finder);
    void ShowDifference(uint32_t address);

    EditorImage image_;
    std::optional<EditorImage> chip_;
    FileChooser& files_;
    Prompts& prompts_;
    BufferEditorDelivering* delivering_ = nullptr; // a child: it goes with the window
    BufferEditorView* view_ = nullptr;
    BufferEditorView* chipView_ = nullptr;
    std::optional<uint32_t> currentDifference_;
    QLabel* differencePane_ = nullptr;
};

} // namespace kvw::ui
