/*
 * Builds the main window from constant tables and sends the commands of its menus and tool bar
 * through one gate. Dispatch refuses a command that an open job holds fixed or that comes while
 * another runs; what passes is handled here or given to the command sink. Two flags track
 * activity: busy_ covers the call that runs a command, working_ is set from outside through
 * SetWorking. Closing respects both, and a close the user confirmed during work is carried out
 * when the work ends. Status texts, tool tips and the job hold are tied to actions by the command
 * number stored in each.
 */
#include "ui/CMainFrame.h"

#include <QCloseEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <algorithm>
#include <span>

#include "document/SysDoc.h"
#include "platform/Prompts.h"
#include "platform/UsbAccess.h"
#include "ui/AnsiText.h"
#include "ui/CommandSink.h"
#include "ui/DeviceView.h"
#include "ui/GuiThread.h"
#include "ui/KeyIndicators.h"
#include "ui/StringTable.h"
#include "ui/SvgIcon.h"
#include "ui/TextView.h"

namespace kvw::ui {

// A separator has no command.
struct MenuItem {
    CommandId command;
    const char* text = nullptr;
    bool enabled = true; // false for the commands nothing handles
    const char* keys = nullptr; // a shortcut beside the text, which stays as it is: "Ctrl+O"
};

namespace {

using enum CommandId;

struct Popup {
    const char* text;
    std::span<const MenuItem> items;
};

// Number 0 is reserved for separators in both the menu and the tool bar tables, so no real command
// may use it.
constexpr MenuItem kSeparator { CommandId { 0 } };

constexpr MenuItem kFileItems[] = {
    { FileOpen, "Open(&O)", true, "Ctrl+O" },
    { SaveBufferData, "Save(&S)", true, "Ctrl+S" },
    { FileNew, "New(&N)" },
    { AppExit, "Exit(&X)", true, "Ctrl+Q" },
};
// In the disabled items the keys follow a tab inside the text: they are displayed, but no shortcut
// is registered for them.
constexpr MenuItem kEditItems[] = {
    { EditBuffer, "Edit Buffer" },
    { CompareMcu, "Compare" },
    kSeparator,
    { EditUndo, "Undo(&U)\tCtrl+Z", false },
    { EditCut, "Cut (&T)\tCtrl+X", false },
    { EditCopy, "Copy(&C)\tCtrl+C", false },
    { EditPaste, "Past (&P)\tCtrl+V", false },
};
constexpr MenuItem kSettingItems[] = {
    { Connect, "Connect" },
    { EditAuto, "Edit Auto" },
    { SerialNumber, "Serial Number..." },
};
constexpr MenuItem kToolsItems[] = {
    kSeparator,
    { UpdateIsp, "Update(ISP)" },
    { SetupUsb, "Setup Usb" },
    { Production, "Production..." },
    { OpenJob, "Open Job..." },
    { CycleTest, "Cycle Test", false },
    { ProductionReport, "Production Report" },
};
constexpr MenuItem kHelpItems[] = {
    { AppAbout, "About Writer(&A)..." },
};

// "View(&V)" is built apart: its two items show and hide the bars.
constexpr Popup kFileMenu { "File(&F)", kFileItems };
constexpr Popup kEditMenu { "Edit(&E)", kEditItems };
constexpr Popup kSettingMenu { ComPortMenu::kSettingText, kSettingItems };
constexpr Popup kToolsMenu { "Tools(&T)", kToolsItems };
constexpr Popup kHelpMenu { "Help(&H)", kHelpItems };

struct ToolButton {
    CommandId command;
    const char* picture = nullptr;
};

constexpr ToolButton kToolSeparator { CommandId { 0 } };

constexpr ToolButton kToolButtons[] = {
    { FileOpen, "open" },
    { SaveBufferData, "save" },
    { EditBuffer, "edit_buffer" },
    kToolSeparator,
    { SelectIc, "select_ic" },
    kToolSeparator,
    { AutoRunFunctions, "auto_run" },
    { EraseMcu, "erase" },
    { ProgramMcu, "program" },
    { CheckMcuClear, "blank_check" },
    { CheckMcuData, "verify" },
    { ProtectMcuCode, "protect" },
    { BookSectorSetting, "boot_sector" },
    kToolSeparator,
    { SendCodeToWriter, "transfer" },
    { ReadMcu, "read" },
    { CompareMcu, "compare" },
};

bool IsSeparator(CommandId command)
{
    return static_cast<int>(command) == 0;
}

// What an open production job fixes, and so holds while it is open.
constexpr CommandId kFixedByJob[]
    = { SelectIc, FileOpen, FileNew, EditBuffer, BookSectorSetting, EditAuto, SerialNumber, OpenJob };

bool FixedByJob(CommandId command)
{
    return std::ranges::find(kFixedByJob, command) != std::end(kFixedByJob);
}

} // namespace

CMainFrame::CMainFrame(SysDoc& document, CommandSink& commands, PortSource& ports, Prompts& prompts)
    : document_(document)
    , commands_(commands)
    , prompts_(prompts)
    , comPortMenu_(document, ports)
{
    setObjectName(QStringLiteral("CMainFrame"));
    move(20, 20);
    resize(800, 600);
    // The bars must exist before CreateMenus, whose View items are bound to the status bar and to
    // toolBar_.
    CreateStatusBar();
    CreateToolBar();
    CreatePanes();
    CreateMenus();
    AddPaneKeys();
}

CMainFrame::~CMainFrame()
{
    // Members are destroyed before the base class deletes the menu bar, so the port menu is taken
    // off while both still exist.
    comPortMenu_.Detach(*menuBar());
}

QAction* CMainFrame::MakeCommandAction(CommandId command, const QString& text, QObject* owner)
{
    auto* action = new QAction(text, owner);
    int id = static_cast<int>(command);
    StringTable::Prompt prompt = StringTable::PromptOf(id);
    // HoldForJob recognises an action by this number, so a command action made without it would
    // escape the hold.
    action->setData(id);
    action->setStatusTip(prompt.statusText);
    action->setToolTip(prompt.toolTip);
    connect(action, &QAction::triggered, this, [this, command] { Dispatch(command); });
    return action;
}

QMenu* CMainFrame::AddPopup(const char* text, std::span<const MenuItem> items)
{
    QMenu* menu = menuBar()->addMenu(QString::fromLatin1(text));
    for (const MenuItem& item : items) {
        if (IsSeparator(item.command)) {
            menu->addSeparator();
            continue;
        }
        QAction* action = MakeCommandAction(item.command, QString::fromLatin1(item.text), menu);
        // A disabled action does not fire its shortcut either.
        action->setEnabled(item.enabled);
        if (item.keys)
            action->setShortcut(QKeySequence(QString::fromLatin1(item.keys)));
        menu->addAction(action);
    }
    return menu;
}

void CMainFrame::CreateMenus()
{
    AddPopup(kFileMenu.text, kFileMenu.items);
    AddPopup(kEditMenu.text, kEditMenu.items);
    QMenu* view = menuBar()->addMenu(QStringLiteral("View(&V)"));
    AddViewToggle(*view, ViewStatusBar, "State Bar(&S)", *statusBar());
    AddViewToggle(*view, ViewToolBar, "Tool Bar(T)", *toolBar_);
    QMenu* setting = AddPopup(kSettingMenu.text, kSettingMenu.items);
    // The ports may change while the program runs, so the port menu is rebuilt each time this
    // popup is about to open.
    connect(setting, &QMenu::aboutToShow, this, &CMainFrame::RebuildComPortMenu);
    AddPopup(kToolsMenu.text, kToolsMenu.items);
    AddPopup(kHelpMenu.text, kHelpMenu.items);
}

void CMainFrame::AddViewToggle(QMenu& menu, CommandId command, const char* text, QWidget& bar)
{
    auto* action = new QAction(QString::fromLatin1(text), &menu);
    // The number is stored for lookup only. A toggle acts on its bar directly and does not pass
    // through Dispatch, so it works while a command runs.
    action->setData(static_cast<int>(command));
    action->setStatusTip(StringTable::PromptOf(static_cast<int>(command)).statusText);
    action->setCheckable(true);
    connect(action, &QAction::toggled, &bar, &QWidget::setVisible);
    // The bar may also be shown by other means (a successful connection shows the tool bar).
    connect(&menu, &QMenu::aboutToShow, action, [action, &bar, this] { action->setChecked(bar.isVisibleTo(this)); });
    // A new action is unchecked, so this emits toggled and shows the bar. It has to follow the
    // connection to setVisible for that.
    action->setChecked(true);
    menu.addAction(action);
}

void CMainFrame::CreateToolBar()
{
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("toolBar"));
    toolBar_->setIconSize(QSize(32, 32));
    toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
    for (const ToolButton& button : kToolButtons) {
        if (IsSeparator(button.command)) {
            toolBar_->addSeparator();
            continue;
        }
        // No text: a button without a tool tip string must show no tool tip at all.
        QAction* action = MakeCommandAction(button.command, QString(), toolBar_);
        action->setIcon(SvgIcon::Icon(QString::fromLatin1(button.picture), QSize(32, 32)));
        toolBar_->addAction(action);
    }
    addToolBar(Qt::TopToolBarArea, toolBar_);
}

void CMainFrame::CreateStatusBar()
{
    auto* ready = new QLabel(StringTable::Text(57345), statusBar());
    ready->setObjectName(QStringLiteral("messagePane"));
    statusBar()->addWidget(ready, 1);
    // Permanent panes: a fly-by prompt hides only the message pane.
    reasonPane_ = new QLabel(statusBar());
    reasonPane_->setObjectName(QStringLiteral("reasonPane"));
    statusBar()->addPermanentWidget(reasonPane_);
    writerPane_ = new QLabel(statusBar());
    writerPane_->setObjectName(QStringLiteral("writerPane"));
    statusBar()->addPermanentWidget(writerPane_);
    new KeyIndicators(*statusBar()); // owned by the status bar
}

void CMainFrame::ShowWriterStatus(const QString& text)
{
    writerPane_->setText(text);
}

// Why the last command did not pass stays until the next command ends; a long reason is cut
// short in the pane and whole in its tool tip.
void CMainFrame::ShowOutcome(const Outcome& outcome)
{
    constexpr int kLongestShown = 420;
    QString reason = FromAnsi(Reason(outcome));
    QString text = reason.isEmpty() ? QString() : QStringLiteral("reason: ") + reason;
    // The pane is limited to 420 pixels so that a long reason cannot force the window wider. An
    // empty reason clears both the pane and its tool tip.
    reasonPane_->setText(reasonPane_->fontMetrics().elidedText(text, Qt::ElideRight, kLongestShown));
    reasonPane_->setToolTip(text);
}

void CMainFrame::CreatePanes()
{
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("splitter"));
    deviceView_ = new DeviceView(document_, splitter_);
    textView_ = new TextView(document_, splitter_);
    deviceView_->setFocusPolicy(Qt::StrongFocus);
    textView_->setFocusPolicy(Qt::StrongFocus);
    splitter_->addWidget(deviceView_);
    splitter_->addWidget(textView_);
    // When the window is resized, the extra width goes to the text view and the device panel keeps
    // its own.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({ kDevicePanelWidth, width() - kDevicePanelWidth });
    setCentralWidget(splitter_);
}

// F6 and Shift+F6 move the focus to the next and the previous pane.
void CMainFrame::AddPaneKeys()
{
    for (auto [keys, step] :
        { std::pair { QKeySequence(Qt::Key_F6), 1 }, std::pair { QKeySequence(Qt::SHIFT | Qt::Key_F6), -1 } }) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, [this, step = step] { FocusPane(step); });
        addAction(action);
    }
}

void CMainFrame::FocusPane(int step)
{
    int count = splitter_->count();
    int current = -1;
    // The focus is often on a widget deep inside a pane, so this climbs the parents until one is a
    // direct child of the splitter; indexOf gives -1 for the others.
    for (QWidget* widget = focusWidget(); widget && current < 0; widget = widget->parentWidget())
        current = splitter_->indexOf(widget);
    // Adding count keeps the remainder from going negative: with two panes, stepping back from
    // pane 0 gives (0 - 1 + 2) % 2 = 1. When no pane has the focus, the first one gets it.
    int next = current < 0 ? 0 : (current + step + count) % count;
    splitter_->widget(next)->setFocus(Qt::ShortcutFocusReason);
}

void CMainFrame::Dispatch(CommandId command)
{
    // Tested before the job hold and the busy check, so Exit is never refused here; closeEvent
    // decides whether the window may go.
    if (command == AppExit) {
        close();
        return;
    }
    if (!jobHold_.isEmpty() && FixedByJob(command)) {
        statusBar()->showMessage(jobHold_);
        return;
    }
    // A command can come in while another is still inside RunCommand, for example from the event
    // loop of an open dialog. It is refused with a message, not queued.
    if (IsBusy()) {
        QString name = StringTable::PromptOf(static_cast<int>(command)).statusText;
        // Kept as well as shown: event() puts the notice back after a fly-by text, and SetWorking
        // uses it to recognise its own message. A command without a status text is called "The
        // command".
        busyNotice_ = QStringLiteral("%1 not started: another command is still running.")
                          .arg(name.isEmpty() ? QStringLiteral("The command") : name);
        statusBar()->showMessage(busyNotice_);
        return;
    }
    // Stays set for the whole call, nested event loops included; closeEvent reads it to refuse a
    // close from within a command.
    busy_ = true;
    RunCommand(command);
    busy_ = false;
}

void CMainFrame::SetWorking(bool working)
{
    working_ = working;
    if (!working_ && !busyNotice_.isEmpty()) {
        // Clears the status bar only if the notice is still what it shows; a message put there
        // since then stays.
        if (statusBar()->currentMessage() == busyNotice_)
            statusBar()->clearMessage();
        busyNotice_.clear();
    }
    // The worker reads the port while a command runs; another one is chosen afterwards.
    comPortMenu_.popup().setEnabled(!working_);
    // Carries out the close that was confirmed during the work. It runs through closeEvent again,
    // now with working_ false, so the user is not asked a second time.
    if (!working_ && closeWhenDone_)
        close();
}

void CMainFrame::RunCommand(CommandId command)
{
    switch (command) {
    case SetupUsb:
        OnSetupUsb();
        break;
    case Connect:
        // The port in use may have gone since the menu was last opened.
        RebuildComPortMenu();
        commands_.Execute(command);
        break;
    default:
        commands_.Execute(command);
        break;
    }
}

void CMainFrame::RebuildComPortMenu()
{
    comPortMenu_.Rebuild(*menuBar());
}

// Menu items and tool buttons alike; a command's own tips come back from the string table.
void CMainFrame::HoldForJob(const QString& reason)
{
    // A non-empty reason starts the hold and an empty one ends it; Dispatch tests the same string.
    jobHold_ = reason;
    // The search is recursive, so it reaches actions owned by the menus and by the tool bar, and
    // one command may be found in both.
    for (QAction* action : findChildren<QAction*>()) {
        // An action without data, such as a separator or a pane key, reads as 0 and is passed
        // over.
        const int id = action->data().toInt();
        if (!FixedByJob(CommandId { id }))
            continue;
        const StringTable::Prompt prompt = StringTable::PromptOf(id);
        // Ending the hold enables every fixed command. That is right because none of them starts
        // out disabled in the tables; a command added to the list must keep to this.
        action->setEnabled(reason.isEmpty());
        action->setStatusTip(reason.isEmpty() ? prompt.statusText : reason);
        action->setToolTip(reason.isEmpty() ? prompt.toolTip : reason);
    }
}

void CMainFrame::UpdateWindow()
{
    // Qt widgets may be touched only on the GUI thread, so the repaint is handed to it, as is the
    // showing of the tool bar below.
    RunOnGuiThread(this, [this] { repaint(); });
}

void CMainFrame::ShowToolBar()
{
    RunOnGuiThread(this, [this] { toolBar_->show(); });
}

void CMainFrame::OnSetupUsb()
{
    prompts_.Show({ UsbAccess::Probe().Advice(), kCaptionWriter, MessageIcon::Information });
}

// A pointer leaving a button clears the fly-by text; a command refused meanwhile stays told.
bool CMainFrame::event(QEvent* event)
{
    // An empty tip would make the base class clear the status bar. While a notice is pending it is
    // shown again instead, and returning true ends the handling; tips with text go on to the base
    // class.
    if (event->type() == QEvent::StatusTip && !busyNotice_.isEmpty()
        && static_cast<QStatusTipEvent*>(event)->tip().isEmpty()) {
        statusBar()->showMessage(busyNotice_);
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // A command still running owns the document and the line; the window waits for it. A
    // Writer command is asked to stop first, when the user agrees.
    if (busy_) {
        // Refused without a question and not remembered: the user has to close again once the
        // command has returned.
        event->ignore();
        return;
    }
    if (working_) {
        event->ignore();
        // Asks once. After a yes, closeWhenDone_ is set and further attempts are ignored silently
        // until the work ends; after a no, the next attempt asks again.
        if (!closeWhenDone_
            && prompts_.Confirm({ "A command is still running. Stop it and close the program?", kCaptionWriter,
                MessageIcon::Warning, "Stop and close", "Keep running" })) {
            closeWhenDone_ = true;
            // This only requests the stop. The window stays open until SetWorking(false) reports
            // the end and closes it.
            commands_.CancelRunning();
        }
        return;
    }
    // Reached only when nothing runs, so the document is not closed under a command that still
    // uses it.
    document_.OnCloseDocument();
    // The destructor calls Detach again, so it has to bear a second call.
    comPortMenu_.Detach(*menuBar());
    event->accept();
}

} // namespace kvw::ui
