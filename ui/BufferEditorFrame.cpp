#include "ui/BufferEditorFrame.h"

#include <QMenuBar>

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

BufferEditorFrame::BufferEditorFrame(
    const BufferFile& bufferFile, uint32_t size, FileChooser& files, Prompts& prompts, QWidget* owner)
    : QMainWindow(owner, kOwnedWindow)
    , image_(bufferFile, size)
    , files_(files)
    , prompts_(prompts)
    , delivering_(new BufferEditorDelivering(this))
{
    delivering_->ShowNow();
    view_ = new BufferEditorView(image_, this);
    setObjectName(QStringLiteral("BufferEditorFrame"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromLatin1(kTitle));
    setWindowIcon(SvgIcon::Icon(QStringLiteral("kvw7310"), QSize(16, 16)));
    setCentralWidget(view_);
    CreateMenu();
    setGeometry(50, 20, 550, 380);
    delivering_->hide();
}

BufferEditorFrame& BufferEditorFrame::Open(
    const BufferFile& bufferFile, uint32_t size, FileChooser& files, Prompts& prompts, QWidget* owner)
{
    auto* editor = new BufferEditorFrame(bufferFile, size, files, prompts, owner);
    editor->show();
    editor->activateWindow();
    editor->view_->setFocus();
    return *editor;
}

void BufferEditorFrame::CreateMenu()
{
    connect(menuBar()->addAction(QStringLiteral("Save")), &QAction::triggered, this, &BufferEditorFrame::OnSave);
    connect(menuBar()->addAction(QStringLiteral("Close")), &QAction::triggered, this, &BufferEditorFrame::OnClose);
}

void BufferEditorFrame::OnSave()
{
    if (auto path = files_.ChooseFileToSave(this, "NewFile"))
        image_.SaveTo(EditorImage::SaveName(*path), prompts_);
}

// Unsaved edits go with the window, unasked.
void BufferEditorFrame::OnClose()
{
    close();
}

} // namespace kvw::ui
