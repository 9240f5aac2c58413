#pragma once

#include <QObject>
#include <QThread>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "app/WriterStatus.h"
#include "platform/ProgramFolders.h"
#include "platform/SystemClock.h"
#include "ui/CommandSink.h"
#include "ui/FileChooser.h"
#include "ui/GuiThreadPrompts.h"

namespace kvw {
struct CommandRow;
class Prompts;
class SysDoc;
class WriterApp;
class WriterEngine;
} // namespace kvw

namespace kvw::ui {

class CMainFrame;
class DialogCommands;
class PortSource;
class ProductionWindow;
class ProductionCommands;
class ProgressDialog;

// The desktop program's application object: starts the document, the main window, the progress
// dialog and the Writer engine in that order, and carries out the commands of its window. Every
// command that talks to the Writer runs on one worker thread, one at a time; the window hears of
// it through the event queue and stays responsive meanwhile.
class DesktopApp final : public CommandSink {
public:
    // files: where the commands ask for files; the file dialogs when none is given.
    DesktopApp(ProgramFolders folders, Prompts& prompts, PortSource& ports, std::unique_ptr<FileChooser> files = {});
    ~DesktopApp() override;
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    // The start-up up to the first paint: document, frame with its bars and panes, icon, title,
    // progress dialog (without its window yet), engine.
    void OpenWindow();

    // The last step of the start-up, once the window is painted: the COM port menu, the progress
    // dialog's window, then the connection on the document's port, on the worker.
    void ConnectAtStartup();

    void Execute(CommandId command) override;
    void CancelRunning() override;

    // Whether a Writer command is running on the worker.
    bool IsWorking() const;

    // Waits, answering the window, until the worker has finished its command (tests, closing).
    void WaitUntilIdle() const;

    SysDoc& document() const { return *document_; }
    CMainFrame& frame() const { return *frame_; }
    ProgressDialog& progressDialog() const { return *progressDialog_; }
    ProductionWindow* productionWindow() const { return productionWindow_.get(); }
    WriterApp& writerApp() const { return *writerApp_; }
    ProductionCommands& productionCommands() const { return *productionCommands_; }

private:
    void CreateProgressDialog();
    void ShowAbout();
    ProductionWindow& EnsureProductionWindow();
    void OpenProduction();
    void OnOpenJob();
    void ShowWhyPortFailed();
    void ShowWriterStatus();
    void RunWriterCommand(const CommandRow& command);

    // Runs work on the worker with a fresh stop token; then, on the GUI thread, done. false, with
    // nothing run, while the production window's Writers run: they own the document's log.
    bool RunOnWorker(std::function<void()> work, std::function<void()> done = {});
    bool RunOnWorkerAndWait(const std::function<void()>& exchange);

    ProgramFolders folders_;
    Prompts& prompts_;
    GuiThreadPrompts workerPrompts_; // what the engine and the commands on the worker ask
    PortSource& ports_;
    SystemClock clock_;
    std::unique_ptr<SysDoc> document_;
    std::unique_ptr<CMainFrame> frame_;
    ProgressDialog* progressDialog_ = nullptr; // a child of the frame
    std::unique_ptr<WriterEngine> engine_;
    std::unique_ptr<WriterApp> writerApp_;
    std::unique_ptr<FileChooser> files_;
    std::unique_ptr<DialogCommands> dialogCommands_;
    std::unique_ptr<ProductionWindow> productionWindow_; // before the document goes, its Writers stop
    std::unique_ptr<ProductionCommands> productionCommands_;
    std::stop_source stop_;
    QThread workerThread_;
    QObject* worker_ = nullptr; // lives on workerThread_: the context of the queued work
    int running_ = 0; // work queued on the worker and not yet done
    WriterStatus writerSeen_; // as the worker left it after its last command
    bool portLent_ = false; // the production window took the port; a connection takes it back
};

} // namespace kvw::ui
