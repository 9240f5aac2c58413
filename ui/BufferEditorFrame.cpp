/*
 * Holds an editable copy of the buffer and, optionally, a copy of the chip's image, and lets the
 * user edit, save and compare them. The window starts with one view; the first request for the
 * chip's image or for a difference rebuilds the centre as two linked panes. From then on the
 * current difference address drives both views and the status text. Whether a chip image was given
 * is settled in the constructor, and the menu and keys depend on it.
 */
#include "ui/BufferEditorFrame.h"

#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

#include "ops/DifferenceList.h"
#include "ui/BufferEditorDelivering.h"
#include "ui/BufferEditorView.h"
#include "ui/FileChooser.h"
#include "ui/SvgIcon.h"

namespace kvw::ui {
namespace {

// An owned window with the buttons of a main window. X11 keeps a window in front of its owner
// (WM_TRANSIENT_FOR) only for the dialog type; a plain Qt::Window with a parent gets no owner.
constexpr Qt::WindowFlags kOwnedWindow = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
    | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;

} // namespace

BufferEditorFrame::BufferEditorFrame(const BufferFile& bufferFile, uint32_t size, std::span<const uint8_t> chipImage,
    FileChooser& files, Prompts& prompts, QWidget* owner)
    : QMainWindow(owner, kOwnedWindow)
    , image_(bufferFile, size)
    , files_(files)
    , prompts_(prompts)
    , delivering_(new BufferEditorDelivering(this))
{
    // Shown before the view is built and hidden by the last line, so it covers the slow part of
    // the opening.
    delivering_->ShowNow();
    // Must come before CreateMenu, which offers the chip item and the F3 keys only when chip_
    // holds an image.
    if (!chipImage.empty())
        chip_.emplace(chipImage);
    view_ = new BufferEditorView(image_, this);
    setObjectName(QStringLiteral("BufferEditorFrame"));
    // The window frees itself on close, so a reference got from Open is valid only until then.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromLatin1(kTitle));
    setWindowIcon(SvgIcon::Icon(QStringLiteral("kvw7310"), QSize(16, 16)));
    setCentralWidget(view_);
    CreateMenu();
    setGeometry(50, 20, 550, 380);
    delivering_->hide();
}

BufferEditorFrame& BufferEditorFrame::Open(const BufferFile& bufferFile, uint32_t size,
    std::span<const uint8_t> chipImage, FileChooser& files, Prompts& prompts, QWidget* owner)
{
    auto* editor = new BufferEditorFrame(bufferFile, size, chipImage, files, prompts, owner);
    editor->show();
    editor->activateWindow();
    editor->view_->setFocus();
    return *editor;
}

void BufferEditorFrame::CreateMenu()
{
    connect(menuBar()->addAction(QStringLiteral("Save")), &QAction::triggered, this, &BufferEditorFrame::OnSave);
    connect(menuBar()->addAction(QStringLiteral("Close")), &QAction::triggered, this, &BufferEditorFrame::OnClose);
    if (!chip_)
        return;
    connect(menuBar()->addAction(QString::fromLatin1(kChipImageText)), &QAction::triggered, this,
        &BufferEditorFrame::OnShowChipImage);
    AddKey(QKeySequence(Qt::Key_F3), &BufferEditorFrame::OnNextDifference);
    AddKey(QKeySequence(Qt::SHIFT | Qt::Key_F3), &BufferEditorFrame::OnPreviousDifference);
}

void BufferEditorFrame::AddKey(QKeySequence keys, void (BufferEditorFrame::*command)())
{
    // The action sits in no menu; adding it to the window is what makes its shortcut work.
    auto* action = new QAction(this);
    action->setShortcut(keys);
    connect(action, &QAction::triggered, this, command);
    addAction(action);
}

namespace {

// A pane under its heading.
QWidget* Headed(const char* heading, QWidget* pane)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* label = new QLabel(QString::fromLatin1(heading), box);
    label->setObjectName(QStringLiteral("heading"));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    layout->addWidget(label);
    layout->addWidget(pane, 1);
    return box;
}

} // namespace

// The two views scroll together, so a row of the chip stands beside the same row of the buffer.
void BufferEditorFrame::OnShowChipImage()
{
    // A second call changes nothing, so GoToDifference can call this each time to make sure the
    // panes exist.
    if (!chip_ || chipView_)
        return;
    chipView_ = new BufferEditorView(*chip_, nullptr, BufferEditorView::Editing::ReadOnly);
    chipView_->setObjectName(QStringLiteral("ChipImageView"));
    chipView_->setFont(view_->font());
    // Each view marks its own bytes against the other's image, so both calls are needed for marks
    // on both sides.
    view_->CompareWith(&*chip_);
    chipView_->CompareWith(&image_);
    QScrollBar* ours = view_->verticalScrollBar();
    QScrollBar* chips = chipView_->verticalScrollBar();
    // The two connections do not chase each other: a scroll bar emits valueChanged only when its
    // value really changes.
    connect(ours, &QScrollBar::valueChanged, chips, &QScrollBar::setValue);
    connect(chips, &QScrollBar::valueChanged, ours, &QScrollBar::setValue);
    // The chip view's marks depend on the buffer's bytes, so an edit on the left must repaint the
    // right as well.
    connect(view_, &BufferEditorView::edited, chipView_->viewport(), qOverload<>(&QWidget::update));

    int viewWidth = view_->width();
    auto* splitter = new QSplitter(Qt::Horizontal);
    // takeCentralWidget hands the view over undeleted. Calling setCentralWidget with the splitter
    // first would delete the old central widget, view_ included.
    splitter->addWidget(Headed("Buffer", takeCentralWidget()));
    splitter->addWidget(Headed("Chip", chipView_));
    differencePane_ = new QLabel(statusBar());
    differencePane_->setObjectName(QStringLiteral("differencePane"));
    statusBar()->addWidget(differencePane_, 1);
    setCentralWidget(splitter);
    splitter->show();
    // Widens the window by one more view and the handle, so the buffer's pane keeps the width it
    // had.
    resize(width() + viewWidth + splitter->handleWidth(), height());
    splitter->setSizes({ viewWidth, viewWidth });
    // Both views get their size now, so that a jump right after this finds their full ranges.
    layout()->activate();
    // The connections carry later changes only; a position scrolled to beforehand has to be copied
    // once.
    chips->setValue(ours->value());
}

void BufferEditorFrame::OnNextDifference()
{
    GoToDifference(NextDifference);
}

void BufferEditorFrame::OnPreviousDifference()
{
    GoToDifference(PreviousDifference);
}

void BufferEditorFrame::GoToDifference(DifferenceFinder finder)
{
    if (!chip_)
        return;
    // ShowDifference uses chipView_ and differencePane_, which exist only after this call.
    OnShowChipImage();
    // Both spans stop at imageSize(), leaving out the padding after the image. The search starts
    // from the last difference shown, or from no address the first time; when it finds nothing,
    // the outline and the status text stay as they are.
    auto address = finder(
        image_.bytes().first(image_.imageSize()), chip_->bytes().first(chip_->imageSize()), currentDifference_);
    if (address)
        ShowDifference(*address);
}

void BufferEditorFrame::ShowDifference(uint32_t address)
{
    currentDifference_ = address;
    view_->ShowDifference(address);
    chipView_->ShowDifference(address);
    auto ours = image_.bytes().first(image_.imageSize());
    auto chips = chip_->bytes().first(chip_->imageSize());
    // The ordinal is the count of differences up to and including address. With differences at 3,
    // 10 and 20, address 10 compares the first 11 bytes, counts 2, and the pane reads "difference
    // 2 of 3 (address 0000aH)". The address must lie inside both images, or first() would be out
    // of range.
    uint32_t number = ListDifferences(ours.first(address + 1), chips.first(address + 1)).count;
    differencePane_->setText(QStringLiteral("difference %1 of %2 (address %3H)")
                                 .arg(number)
                                 .arg(ListDifferences(ours, chips).count)
                                 .arg(address, 5, 16, QChar('0')));
}

QString BufferEditorFrame::differenceText() const
{
    return differencePane_ ? differencePane_->text() : QString();
}

void BufferEditorFrame::OnSave()
{
    // Without a chosen path nothing is written.
    if (auto path = files_.ChooseFileToSave(this, "NewFile"))
        image_.SaveTo(EditorImage::SaveName(*path), prompts_);
}

// Unsaved edits go with the window, unasked.
void BufferEditorFrame::OnClose()
{
    close();
}

} // namespace kvw::ui
