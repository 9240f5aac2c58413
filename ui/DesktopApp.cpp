#include "ui/DesktopApp.h"

#include <QEventLoop>
#include <QStatusBar>
#include <algorithm>
#include <memory>
#include <span>

#include "app/WriterApp.h"
#include "app/WriterStatus.h"
#include "document/SysDoc.h"
#include "job/Sha256.h"
#include "platform/PortNames.h"
#include "platform/SystemSerialPort.h"
#include "platform/UsbAccess.h"
#include "production/ProductionRecorder.h"
#include "session/WriterEngine.h"
#include "ui/AboutDialog.h"
#include "ui/AnsiText.h"
#include "ui/CMainFrame.h"
#include "ui/DialogCommands.h"
#include "ui/FileDialogChooser.h"
#include "ui/ProductionCommands.h"
#include "ui/ProductionWindow.h"
#include "ui/ProgramVersion.h"
#include "ui/ProgressDialog.h"
#include "ui/SvgIcon.h"
#include "ui/TextView.h"

namespace kvw::ui {
namespace {

using enum CommandId;

} // namespace

DesktopApp::DesktopApp(ProgramFolders folders, Prompts& prompts, PortSource& ports)
    : folders_(std::move(folders))
    , prompts_(prompts)
    , workerPrompts_(prompts)
    , ports_(ports)
    , files_(std::make_unique<FileDialogChooser>())
{
    workerThread_.setObjectName(QStringLiteral("Writer"));
    worker_ = new QObject;
    worker_->moveToThread(&workerThread_);
    QObject::connect(&workerThread_, &QThread::finished, worker_, &QObject::deleteLater);
    workerThread_.start();
}

// The worker ends its command first; the engine and the commands hold the progress dialog and
// the document: they go before the window.
DesktopApp::~DesktopApp()
{
    CancelRunning();
    workerThread_.quit();
    workerThread_.wait();
    productionWindow_.reset();
    dialogCommands_.reset();
    productionCommands_.reset();
    writerApp_.reset();
    engine_.reset();
    frame_.reset();
}

void DesktopApp::OpenWindow()
{
    QIcon icon = SvgIcon::Icon(QStringLiteral("kvw7310"), QSize(16, 16));
    document_ = std::make_unique<SysDoc>(folders_, prompts_);
    frame_ = std::make_unique<CMainFrame>(*document_, *this, ports_, prompts_);
    frame_->setWindowIcon(icon);
    frame_->showNormal();
    frame_->setWindowTitle(QString::fromLatin1(kTitleFormat).arg(QString::fromLatin1(kProgramVersion)));
    CreateProgressDialog();
    ShowWriterStatus();
}

void DesktopApp::CreateProgressDialog()
{
    progressDialog_ = new ProgressDialog(frame_.get());
    progressDialog_->move(250, 250);
    QObject::connect(progressDialog_, &ProgressDialog::cancelRequested, progressDialog_, [this] { CancelRunning(); });
    engine_ = std::make_unique<WriterEngine>(MakeSystemSerialPort(clock_), clock_, workerPrompts_, *progressDialog_);
    writerApp_ = std::make_unique<WriterApp>(*document_, *engine_, clock_, workerPrompts_, *frame_);
    frame_->textView().chooseSavePath = [this] { return files_->ChooseFileToSave(frame_.get(), "log.txt"); };
    dialogCommands_ = std::make_unique<DialogCommands>(*document_, *engine_, writerApp_->lastCompare, *files_, prompts_,
        *frame_, [this](const std::function<void()>& exchange) { (void)RunOnWorkerAndWait(exchange); });
    productionCommands_ = std::make_unique<ProductionCommands>(folders_, *writerApp_, clock_, *files_, prompts_,
        frame_->deviceView(), *frame_,
        WorkerRuns { [this](std::function<void()> work, std::function<void()> done) {
                        return RunOnWorker(std::move(work), std::move(done));
                    },
            [this](const std::function<void()>& work) { return RunOnWorkerAndWait(work); } });
    dialogCommands_->imageLoaded = [this](const std::string& path) {
        productionCommands_->SetOrigin({ .imageSha256 = path.empty() ? "" : job::FileSha256(path).value_or("") });
    };
}

void DesktopApp::ConnectAtStartup()
{
    // A port remembered from an earlier run may be gone: the first port present replaces it
    // before the first connection. Listing the ports takes a while, so the window is painted
    // first.
    frame_->RebuildComPortMenu();
    ShowWriterStatus();
    progressDialog_->winId(); // its window exists from now on, hidden until a transaction shows it
    portLent_ = false;
    RunOnWorker([this] { writerApp_->ConnectAtStartup(); }, [this] { ShowWhyPortFailed(); });
}

void DesktopApp::Execute(CommandId command)
{
    if (command == AppAbout) {
        ShowAbout();
        return;
    }
    if (command == Production) {
        OpenProduction();
        return;
    }
    if (const CommandRow* row = DesktopCommand(static_cast<int>(command))) {
        RunWriterCommand(*row);
        return;
    }
    if (command == UpdateIsp) {
        RunOnWorker([this] { dialogCommands_->Run(UpdateIsp); });
        return;
    }
    if (productionCommands_->Run(command))
        return;
    dialogCommands_->Run(command);
}

// A command of the table on the worker: a recorded one through the production record, connect
// with the port's reason, every other with its outcome in the status bar.
void DesktopApp::RunWriterCommand(const CommandRow& command)
{
    if (command.recorded) {
        auto run = std::make_shared<production::RecordedRun>();
        RunOnWorker([this, &command, run] { *run = productionCommands_->RunRecorded(command); },
            [this, run] {
                frame_->ShowOutcome(run->decisive());
                productionCommands_->ShowRecorded(*run);
            });
    } else if (command.action == CommandAction::Connect) {
        portLent_ = false;
        RunOnWorker([this] { writerApp_->OnConnect(); }, [this] { ShowWhyPortFailed(); });
    } else {
        auto outcome = std::make_shared<Outcome>();
        RunOnWorker([this, &command, outcome] { *outcome = writerApp_->Run(command); },
            [this, outcome] { frame_->ShowOutcome(*outcome); });
    }
}

bool DesktopApp::RunOnWorker(std::function<void()> work, std::function<void()> done)
{
    if (productionWindow_ && productionWindow_->IsBusy()) {
        frame_->statusBar()->showMessage(QStringLiteral("The production window's Writers are running."));
        return false;
    }
    // Work queued while other work runs belongs to the same busy spell: Cancel stops it all.
    if (running_ == 0) {
        stop_ = std::stop_source();
        progressDialog_->AllowCancel(true);
        progressDialog_->BeginCommand();
    }
    ++running_;
    frame_->SetWorking(true);
    ShowWriterStatus();
    QMetaObject::invokeMethod(
        worker_, [this, stop = stop_.get_token(), work = std::move(work), done = std::move(done)] {
            engine_->SetStopToken(stop);
            work();
            writerApp_->NoteWriterHeard();
            // The worker's own copy: the next command may change it while the window shows it.
            QMetaObject::invokeMethod(frame_.get(), [this, done, seen = writerApp_->Status()] {
                --running_;
                writerSeen_ = seen;
                if (running_ == 0)
                    progressDialog_->EndCommand();
                if (done)
                    done();
                frame_->SetWorking(running_ > 0);
                ShowWriterStatus();
            });
        });
    return true;
}

// A dialog's exchange: the dialog stays open and answering while the worker runs it.
bool DesktopApp::RunOnWorkerAndWait(const std::function<void()>& exchange)
{
    QEventLoop ended;
    if (!RunOnWorker(exchange, [&ended] { ended.quit(); }))
        return false;
    ended.exec();
    return true;
}

void DesktopApp::CancelRunning()
{
    stop_.request_stop();
}

bool DesktopApp::IsWorking() const
{
    return running_ > 0;
}

void DesktopApp::WaitUntilIdle() const
{
    while (running_ > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void DesktopApp::ShowAbout()
{
    AboutDialog about(writerApp_->firmwareVersionText, DescribeFolders(folders_), frame_.get());
    about.exec();
}

// The Writers of the window take their ports, so the main window lets go of its own; its
// Connect takes it back.
void DesktopApp::OpenProduction()
{
    auto show = [this] {
        if (!productionWindow_) {
            productionWindow_ = std::make_unique<ProductionWindow>(
                *document_, [this] { return running_ > 0; }, [this] { return productionCommands_->GangRecording(); },
                nullptr); // a window of its own, not the main window's
            // Closing the main window ends the program, and with it the Writers' runs.
            productionWindow_->setAttribute(Qt::WA_QuitOnClose, false);
        }
        productionWindow_->show();
        productionWindow_->raise();
        portLent_ = true;
        ShowWriterStatus();
    };
    if (productionWindow_ && productionWindow_->IsBusy())
        show(); // its Writers hold the ports already
    else
        RunOnWorker([this] { engine_->link().Close(); }, show);
}

void DesktopApp::ShowWriterStatus()
{
    WriterActivity activity = portLent_ ? WriterActivity::Lent
        : running_ > 0                  ? WriterActivity::Busy
                                        : WriterActivity::Idle;
    WriterStatus status = writerSeen_;
    status.port = document_->settings->comPort & 0xFF;
    status.activity = activity;
    frame_->ShowWriterStatus(FromAnsi(DescribeWriter(status)));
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
    int port = document_->settings->comPort;
    auto device = PortNames(folders_.settings).DevicePath(port);
    QString where = device ? FromAnsi(*device) : QStringLiteral("no device for this number");
    frame_->statusBar()->showMessage(
        QStringLiteral("COM%1 (%2) could not be opened: %3")
            .arg(port)
            .arg(where, FromAnsi(UsbAccess::Probe().Refusal(*status, device.value_or("")))));
}

} // namespace kvw::ui
