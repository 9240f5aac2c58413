#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <cstdint>

#include "files/ByteEntry.h"

namespace kvw {
class EditorImage;
}

namespace kvw::ui {

// The buffer editor's hex view: rows of 16 bytes under their addresses, painted only where they
// are in sight, and the byte typed at the caret. The image belongs to the editor window.
class BufferEditorView final : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr int kAddressRight = 90;
    static constexpr int kDataRight = 513;

    explicit BufferEditorView(EditorImage& image, QWidget* parent = nullptr);

    // The row number in five hexadecimal digits, then "0H: ".
    static QString AddressText(uint32_t row);
    uint32_t FirstRowShown() const;
    const ByteEntry& entry() const { return entry_; }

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

    EditorImage& image_;
    ByteEntry entry_;
};

} // namespace kvw::ui
