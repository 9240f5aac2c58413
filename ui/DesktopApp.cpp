#include "ui/DesktopApp.h"

#include <QStatusBar>
#include <algorithm>
#include <span>

#include "app/WriterApp.h"
#include "doc/SysDoc.h"
#include "platform/PortNames.h"
#include "platform/SystemSerialPort.h"
#include "platform/UsbAccess.h"
#include "session/WriterEngine.h"
#include "ui/AboutDialog.h"
#include "ui/AnsiText.h"
#include "ui/DialogCommands.h"
#include "ui/FileDialogChooser.h"
#include "ui/MainFrame.h"
#include "ui/ProgramVersion.h"
#include "ui/ProgressDialog.h"
#include "ui/SvgIcon.h"

namespace kvw::ui {
namespace {

using enum CommandId;

struct WriterCommand {
    CommandId command;
    void (*run)(WriterApp& app);
};

constexpr WriterCommand kWriterCommands[] = {
    { Connect, [](WriterApp& app) { app.OnConnect(); } },
    { EraseMcu, [](WriterApp& app) { app.OnEraseMcu(); } },
    { ProgramMcu, [](WriterApp& app) { app.OnProgramMcu(); } },
    { CheckMcuClear, [](WriterApp& app) { app.OnCheckMcuClear(); } },
    { CheckMcuData, [](WriterApp& app) { app.OnCheckMcuData(); } },
    { ProtectMcuCode, [](WriterApp& app) { app.OnProtectMcuCode(); } },
    { SendCodeToWriter, [](WriterApp& app) { app.OnSendCodeToWriter(); } },
    { ReadMcu, [](WriterApp& app) { app.OnReadMcu(); } },
    { CompareMcu, [](WriterApp& app) { app.OnCompareMcu(); } },
    { AutoRunFunctions, [](WriterApp& app) { app.OnAutoRunFunctions(); } },
};

template <typename Row> const Row* Find(std::span<const Row> rows, CommandId command)
{
    auto found = std::find_if(rows.begin(), rows.end(), [command](const Row& row) { return row.command == command; });
    return found == rows.end() ? nullptr : &*found;
}

} // namespace

DesktopApp::DesktopApp(std::string programFolder, Prompts& prompts, PortSource& ports)
    : programFolder_(std::move(programFolder))
    , prompts_(prompts)
    , ports_(ports)
    , files_(std::make_unique<FileDialogChooser>())
{
}

// The engine and the commands hold the progress dialog and the document: they go first.
DesktopApp::~DesktopApp()
{
    dialogCommands_.reset();
    writerApp_.reset();
    engine_.reset();
    frame_.reset();
}

void DesktopApp::OpenWindow()
{
    QIcon icon = SvgIcon::Icon(QStringLiteral("kvw7310"), QSize(16, 16));
    document_ = std::make_unique<SysDoc>(programFolder_, prompts_);
    frame_ = std::make_unique<CMainFrame>(*document_, *this, ports_, prompts_);
    document_->UpdateAllViews();
    frame_->setWindowIcon(icon);
    frame_->showNormal();
    frame_->setWindowTitle(QString::fromLatin1(kTitleFormat).arg(QString::fromLatin1(kProgramVersion)));
    CreateProgressDialog();
}

void DesktopApp::CreateProgressDialog()
{
    // A port remembered from an earlier run may be gone: the first port present replaces it
    // before the first connection.
    frame_->RebuildComPortMenu();
    progressDialog_ = new ProgressDialog(frame_.get());
    progressDialog_->move(250, 250);
    progressDialog_->winId(); // its window exists from now on, hidden until a transaction shows it
    engine_ = std::make_unique<WriterEngine>(MakeSystemSerialPort(clock_), clock_, prompts_, *progressDialog_);
    writerApp_ = std::make_unique<WriterApp>(*document_, *engine_, clock_, prompts_, *frame_);
    dialogCommands_
        = std::make_unique<DialogCommands>(*document_, *engine_, writerApp_->lastCompare, *files_, prompts_, *frame_);
}

void DesktopApp::ConnectAtStartup()
{
    writerApp_->ConnectAtStartup();
    ShowWhyPortFailed();
}

void DesktopApp::Execute(CommandId command)
{
    if (command == AppAbout) {
        ShowAbout();
        return;
    }
    if (const WriterCommand* writerCommand = Find<WriterCommand>(kWriterCommands, command)) {
        writerCommand->run(*writerApp_);
        if (command == Connect)
            ShowWhyPortFailed();
        return;
    }
    dialogCommands_->Run(command);
}

void DesktopApp::ShowAbout()
{
    AboutDialog about(writerApp_->firmwareVersionText, frame_.get());
    about.exec();
}

// The connection's own messages stay as they are; the status bar adds why the port would not
// open, which they cannot tell apart, until a port opens.
void DesktopApp::ShowWhyPortFailed()
{
    auto status = engine_->lastOpenStatus();
    if (!status)
        return;
    if (*status == PortOpenStatus::Open) {
        frame_->statusBar()->clearMessage();
        return;
    }
    int port = document_->comPort & 0xFF;
    auto device = PortNames(programFolder_).DevicePath(port);
    QString where = device ? FromAnsi(*device) : QStringLiteral("no device for this number");
    frame_->statusBar()->showMessage(QStringLiteral("COM%1 (%2) could not be opened: %3")
                                         .arg(port)
                                         .arg(where, FromAnsi(UsbAccess::Probe().Refusal(*status))));
}

} // namespace kvw::ui
