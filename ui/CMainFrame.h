#pragma once

#include <QMainWindow>
#include <span>

#include "app/AppShell.h"
#include "ops/Outcome.h"
#include "ui/ComPortMenu.h"
#include "ui/CommandId.h"

class QLabel;
class QSplitter;
class QToolBar;

namespace kvw {
class Prompts;
class SysDoc;
} // namespace kvw

namespace kvw::ui {

class CommandSink;
struct MenuItem;
class DeviceView;
class PortSource;
class TextView;

// The main window: menu bar, tool bar of every chip operation, status bar, and the device
// panel and the log side by side. It carries out its own window commands and hands every other
// command to the application, one at a time.
class CMainFrame final : public QMainWindow, public AppShell {
    Q_OBJECT

public:
    static constexpr int kDevicePanelWidth = 450;

    CMainFrame(SysDoc& document, CommandSink& commands, PortSource& ports, Prompts& prompts);
    ~CMainFrame() override;

    // Runs a command unless another one is still running.
    void Dispatch(CommandId command);
    bool IsBusy() const { return busy_ || working_; }

    // A Writer command runs on the worker: no other command starts meanwhile, and closing the
    // window stops it first.
    void SetWorking(bool working);

    void RebuildComPortMenu();

    // While a production job is open, the commands that would change what it fixes (the chip,
    // the image, the configuration, the auto run, the serial numbers, another job) are disabled
    // and tell reason in their tips; an empty reason gives them back.
    void HoldForJob(const QString& reason);

    // The Writer's port, firmware version and state, in the pane beside the key indicators.
    void ShowWriterStatus(const QString& text);
    QLabel& writerPane() const { return *writerPane_; }
    // "reason: ..." of a command that did not pass, in a pane that fly-by help leaves alone; a
    // pass clears it.
    void ShowOutcome(const Outcome& outcome);
    QLabel& reasonPane() const { return *reasonPane_; }

    void UpdateWindow() override;
    void ShowToolBar() override;

    DeviceView& deviceView() const { return *deviceView_; }
    TextView& textView() const { return *textView_; }
    QToolBar& toolBar() const { return *toolBar_; }
    QSplitter& splitter() const { return *splitter_; }
    ComPortMenu& comPortMenu() { return comPortMenu_; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QMenu* AddPopup(const char* text, std::span<const MenuItem> items);
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void CreatePanes();
    void AddPaneKeys();
    void FocusPane(int step);
    QAction* MakeCommandAction(CommandId command, const QString& text, QObject* owner);
    void AddViewToggle(QMenu& menu, CommandId command, const char* text, QWidget& bar);
    void RunCommand(CommandId command);
    void OnSetupUsb();

    SysDoc& document_;
    CommandSink& commands_;
    Prompts& prompts_;
    QToolBar* toolBar_ = nullptr;
    QLabel* writerPane_ = nullptr;
    QLabel* reasonPane_ = nullptr;
    QSplitter* splitter_ = nullptr;
    DeviceView* deviceView_ = nullptr;
    TextView* textView_ = nullptr;
    ComPortMenu comPortMenu_;
    bool busy_ = false;
    bool working_ = false;
    bool closeWhenDone_ = false;
    QString busyNotice_; // a command refused while another runs, told until that one ends
    QString jobHold_; // why the commands a job fixes are disabled; empty while no job is open
};

} // namespace kvw::ui
