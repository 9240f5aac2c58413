/*
 * Draws an image as rows of hexadecimal bytes and stores what is typed into it. The scroll bar's
 * value is the one source of position: painting, typing and jumping to a difference all go through
 * the first row it stands for. Clicks and keys pass to the byte entry, which keeps the caret and a
 * half-typed digit; a completed byte goes into the image and is announced by a signal. A second
 * image, when set, is used for marking differing bytes and is never changed here.
 */
#include "ui/BufferEditorView.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "files/EditorImage.h"

namespace kvw::ui {
namespace {

const QColor kAddressText(150, 70, 30);
const QColor kAddressBackground(200, 200, 200);
const QColor kWindowBackground(128, 128, 128);
const QColor kMarkedText(170, 0, 0);
const QColor kMarkedBackground(255, 205, 205);

QFont EditorFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    return font;
}

int Baseline(const QPainter& painter, int rowTop)
{
    // Centres the text's ascent and descent in the row. In a row 20 high with ascent 12 and
    // descent 4, the baseline is (20 + 12 - 4) / 2 = 14 below the top, which leaves 2 free above
    // and below.
    const QFontMetrics& metrics = painter.fontMetrics();
    return rowTop + (ByteEntry::kRowHeight + metrics.ascent() - metrics.descent()) / 2;
}

} // namespace

BufferEditorView::BufferEditorView(EditorImage& image, QWidget* parent, Editing editing)
    : QAbstractScrollArea(parent)
    , image_(image)
    , editing_(editing)
{
    setObjectName(QStringLiteral("BufferEditorView"));
    setFont(EditorFont());
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, kWindowBackground);
    viewport()->setPalette(palette);
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    // One row is 16 positions; with more rows per position a line step still moves a row group.
    QScrollBar& bar = *verticalScrollBar();
    bar.setSingleStep(16);
    // A page shrinks as a position stands for more rows, but never below one line step: factor 1
    // gives 100, factor 4 gives 25, and factor 10 would give 10 and is raised to 16.
    bar.setPageStep(std::max<int>(16, 100 / static_cast<int>(image_.ScrollFactor())));
    connect(&bar, &QScrollBar::valueChanged, this, [this] { viewport()->update(); });
    UpdateScrollRange();
}

QString BufferEditorView::AddressText(uint32_t row)
{
    // The appended 0 multiplies the row number by 16: row 18 is 12 in hexadecimal and gives
    // "000120H: ", the address of its first byte.
    return QStringLiteral("%1").arg(row, 5, 16, QChar('0')) + QStringLiteral("0H: ");
}

void BufferEditorView::CompareWith(const EditorImage* other)
{
    // Keeps the pointer, not a copy, so other must outlive its use here. The outline belonged to
    // the former comparison and is dropped.
    other_ = other;
    currentDifference_.reset();
    viewport()->update();
}

// The scroll position puts a group of rows at the top; the address lies within that group.
void BufferEditorView::ShowDifference(uint32_t address)
{
    uint32_t row = address / ByteEntry::kRowBytes;
    // The integer division comes first, to round down to the start of a row group. With factor 4,
    // address 1230 hexadecimal is row 291, group 72, position 1152. The scroll bar limits the
    // value to its range, so near the end the row may appear lower down.
    verticalScrollBar()->setValue(static_cast<int>(row / image_.ScrollFactor() * 16));
    currentDifference_ = address;
    viewport()->update();
}

bool BufferEditorView::IsMarked(size_t index) const
{
    // Bytes past the end of either image are not marked, so images of unequal size are compared
    // over their common part.
    if (other_ == nullptr || index >= image_.imageSize() || index >= other_->imageSize())
        return false;
    return image_.bytes()[index] != other_->bytes()[index];
}

uint32_t BufferEditorView::FirstRowShown() const
{
    return image_.FirstRowAt(verticalScrollBar()->value());
}

void BufferEditorView::UpdateScrollRange()
{
    // The last position depends on the viewport's height, so this runs again on each resize.
    verticalScrollBar()->setRange(0, image_.LastPosition(viewport()->height()));
}

void BufferEditorView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
}

// Only the rows in sight and two more are formatted, whatever the size of the image.
void BufferEditorView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    uint32_t firstRow = FirstRowShown();
    // The rows in sight and two more, none past the image's last address.
    uint32_t imageRows = (image_.imageSize() + ByteEntry::kRowBytes - 1) / ByteEntry::kRowBytes;
    // The division drops a partly visible row at the bottom, which the two extra rows cover. An
    // image of 100 bytes has (100 + 15) / 16 = 7 rows, so from row 5 at most 2 are painted. The
    // inner min keeps the unsigned subtraction from wrapping when firstRow lies past the end.
    int rows = std::min(
        viewport()->height() / ByteEntry::kRowHeight + 2, static_cast<int>(imageRows - std::min(firstRow, imageRows)));
    PaintAddresses(painter, firstRow, rows);
    PaintBytes(painter, firstRow, rows);
    // The outline and the entry come after the bytes, whose white background would otherwise cover
    // them.
    PaintCurrentDifference(painter, firstRow);
    PaintEntry(painter);
}

void BufferEditorView::PaintAddresses(QPainter& painter, uint32_t firstRow, int rows) const
{
    painter.fillRect(0, 0, ByteEntry::kFirstCellX, rows * ByteEntry::kRowHeight, kAddressBackground);
    painter.setPen(kAddressText);
    for (int i = 0; i < rows; ++i)
        painter.drawText(0, Baseline(painter, i * ByteEntry::kRowHeight), AddressText(firstRow + i));
}

// The copy ends 16 zero bytes after the image; they are not drawn.
void BufferEditorView::PaintBytes(QPainter& painter, uint32_t firstRow, int rows) const
{
    auto bytes = image_.bytes();
    int dataWidth = kDataRight - ByteEntry::kFirstCellX;
    painter.fillRect(ByteEntry::kFirstCellX, 0, dataWidth, rows * ByteEntry::kRowHeight, Qt::white);
    for (int i = 0; i < rows; ++i) {
        // Widened before the multiplication, so the byte index is not computed in 32 bits where
        // size_t is larger.
        size_t rowStart = static_cast<size_t>(firstRow + i) * ByteEntry::kRowBytes;
        size_t rowEnd = std::min(bytes.size(), rowStart + ByteEntry::kRowBytes);
        for (size_t index = rowStart; index < rowEnd; ++index) {
            int x = ByteEntry::kFirstCellX + static_cast<int>(index - rowStart) * ByteEntry::kCellWidth;
            PaintByte(painter, QPoint(x, i * ByteEntry::kRowHeight), bytes[index], IsMarked(index));
        }
    }
}

void BufferEditorView::PaintByte(QPainter& painter, QPoint cell, uint8_t value, bool marked) const
{
    if (marked)
        painter.fillRect(cell.x(), cell.y(), 2 * ByteEntry::kDigitWidth, ByteEntry::kRowHeight, kMarkedBackground);
    painter.setPen(marked ? kMarkedText : QColor(Qt::black));
    QString digits = QStringLiteral("%1").arg(value, 2, 16, QChar('0'));
    int baseline = Baseline(painter, cell.y());
    // The digits are drawn one by one at fixed steps, so they line up with the caret whatever the
    // font's own advance is.
    painter.drawText(cell.x(), baseline, digits.left(1));
    painter.drawText(cell.x() + ByteEntry::kDigitWidth, baseline, digits.right(1));
}

void BufferEditorView::PaintCurrentDifference(QPainter& painter, uint32_t firstRow) const
{
    if (!currentDifference_)
        return;
    // Signed, because the byte may lie above the rows shown: row 3 with first row 10 gives -7 and
    // is skipped, where an unsigned result would wrap.
    int64_t row = int64_t { *currentDifference_ / ByteEntry::kRowBytes } - firstRow;
    int column = static_cast<int>(*currentDifference_ % ByteEntry::kRowBytes);
    if (row < 0 || row * ByteEntry::kRowHeight > viewport()->height())
        return;
    painter.setPen(kMarkedText);
    // drawRect covers one pixel more than the width and height it is given. The outline therefore
    // reaches one pixel beyond the digits on each side and is exactly one row high.
    painter.drawRect(ByteEntry::kFirstCellX + column * ByteEntry::kCellWidth - 1,
        static_cast<int>(row) * ByteEntry::kRowHeight, 2 * ByteEntry::kDigitWidth + 1, ByteEntry::kRowHeight - 1);
}

// What the user typed as the first digit shows, as typed, until the byte is complete.
void BufferEditorView::PaintEntry(QPainter& painter) const
{
    int x = entry_.caretX();
    int y = entry_.caretY();
    if (auto digit = entry_.pendingDigit()) {
        // With a digit pending, the caret stands at the second digit, so the byte starts one digit
        // to its left. Both places are blanked, which hides the old second digit too.
        int cellX = x - ByteEntry::kDigitWidth;
        painter.fillRect(cellX, y, 2 * ByteEntry::kDigitWidth, ByteEntry::kRowHeight, Qt::white);
        painter.setPen(Qt::black);
        painter.drawText(cellX, Baseline(painter, y), QString(QChar::fromLatin1(*digit)));
    }
    if (entry_.caretShown() && hasFocus()) {
        // Difference with white inverts what is underneath, so the digit stays readable through
        // the caret.
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        painter.fillRect(x, y, entry_.caretWidth(), ByteEntry::kRowHeight, Qt::white);
    }
}

void BufferEditorView::mouseReleaseEvent(QMouseEvent* event)
{
    QAbstractScrollArea::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || editing_ == Editing::ReadOnly)
        return;
    QPoint at = event->position().toPoint();
    entry_.Click(at.x(), at.y());
    viewport()->update();
}

void BufferEditorView::keyPressEvent(QKeyEvent* event)
{
    QString text = event->text();
    // Keys without a single printable character, such as the arrows and Page Down, go to the base
    // class, which scrolls with them. A read-only view passes on every key.
    if (editing_ == Editing::ReadOnly || text.size() != 1 || !text[0].isPrint()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // The byte lands at the caret's place among the rows shown now, even after a scroll.
    if (auto completed = entry_.Type(text[0].toLatin1())) {
        // The offset counts from the first row shown. With row 18 on top and offset 5, the byte
        // goes to 18 * 16 + 5 = 293.
        image_.Store(
            static_cast<int64_t>(FirstRowShown()) * ByteEntry::kRowBytes + completed->offset, completed->value);
        // Emitted after the store, so listeners that repaint see the new byte.
        emit edited();
    }
    viewport()->update();
}

void BufferEditorView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    entry_.FocusBack();
    // The caret is drawn only while the view has the focus, so gaining it needs a repaint.
    viewport()->update();
}

} // namespace kvw::ui
