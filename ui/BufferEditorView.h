#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <cstdint>
#include <optional>

#include "files/ByteEntry.h"

namespace kvw {
class EditorImage;
}

namespace kvw::ui {

// The buffer editor's hex view: rows of 16 bytes under their addresses, painted only where they
// are in sight, and the byte typed at the caret. The image belongs to the editor window. Compared
// with another image, the bytes that differ from it are marked.
class BufferEditorView final : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr int kAddressRight = 90;
    static constexpr int kDataRight = 513;

    enum class Editing { Typed, ReadOnly };

    explicit BufferEditorView(EditorImage& image, QWidget* parent = nullptr, Editing editing = Editing::Typed);

    // Marks the bytes that differ from other's; nullptr marks none.
    void CompareWith(const EditorImage* other);
    // Brings the row of address into view and outlines that byte.
    void ShowDifference(uint32_t address);

    // The row number in five hexadecimal digits, then "0H: ".
    static QString AddressText(uint32_t row);
    uint32_t FirstRowShown() const;
    const ByteEntry& entry() const { return entry_; }
    bool IsMarked(size_t index) const;

signals:
    void edited();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void UpdateScrollRange();
    void PaintAddresses(QPainter& painter, uint32_t firstRow, int rows) const;
    void PaintBytes(QPainter& painter, uint32_t firstRow, int rows) const;
    void PaintEntry(QPainter& painter) const;
    void PaintByte(QPainter& painter, QPoint cell, uint8_t value, bool marked) const;
    void PaintCurrentDifference(QPainter& painter, uint32_t firstRow) const;

    EditorImage& image_;
    const Editing editing_;
    const EditorImage* other_ = nullptr;
    std::optional<uint32_t> currentDifference_;
    ByteEntry entry_;
};

} // namespace kvw::ui
