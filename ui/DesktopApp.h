#pragma once

#include <memory>
#include <string>

#include "platform/SystemClock.h"
#include "ui/CommandSink.h"

namespace kvw {
class Prompts;
class SysDoc;
class WriterApp;
class WriterEngine;
} // namespace kvw

namespace kvw::ui {

class CMainFrame;
class DialogCommands;
class FileChooser;
class PortSource;
class ProductionWindow;
class ProgressDialog;

// The desktop program's application object: starts the document, the main window, the progress
// dialog and the Writer engine in that order, and carries out the commands of its window.
class DesktopApp final : public CommandSink {
public:
    // programFolder: where the data files lie, ending in '/'.
    DesktopApp(std::string programFolder, Prompts& prompts, PortSource& ports);
    ~DesktopApp() override;
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    // The start-up up to the first connection: document, frame with its bars and panes, icon,
    // title, COM port menu, hidden progress dialog, engine.
    void OpenWindow();

    // The last step of the start-up: connects on the document's port and tells the user.
    void ConnectAtStartup();

    void Execute(CommandId command) override;

    SysDoc& document() const { return *document_; }
    CMainFrame& frame() const { return *frame_; }
    ProgressDialog& progressDialog() const { return *progressDialog_; }
    ProductionWindow* productionWindow() const { return production_.get(); }
    WriterApp& writerApp() const { return *writerApp_; }

private:
    void CreateProgressDialog();
    void ShowAbout();
    void OpenProduction();
    void ShowWhyPortFailed();

    std::string programFolder_;
    Prompts& prompts_;
    PortSource& ports_;
    SystemClock clock_;
    std::unique_ptr<SysDoc> document_;
    std::unique_ptr<CMainFrame> frame_;
    ProgressDialog* progressDialog_ = nullptr; // a child of the frame
    std::unique_ptr<WriterEngine> engine_;
    std::unique_ptr<WriterApp> writerApp_;
    std::unique_ptr<FileChooser> files_;
    std::unique_ptr<DialogCommands> dialogCommands_;
    std::unique_ptr<ProductionWindow> production_; // before the document goes, its Writers stop
};

} // namespace kvw::ui
