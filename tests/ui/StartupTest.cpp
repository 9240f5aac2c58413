#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <arpa/inet.h>
#include <filesystem>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

#include "app/WriterApp.h"
#include "document/SysDoc.h"
#include "session/WriterEngine.h"
#include "sim/WriterSim.h"
#include "tests/support/RecordingPrompts.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/DialogAnswers.h"
#include "tests/ui/UiFixtures.h"
#include "ui/AutoSelectionDialog.h"
#include "ui/BufferEditorFrame.h"
#include "ui/CMainFrame.h"
#include "ui/ConfigSettingDialog.h"
#include "ui/DesktopApp.h"
#include "ui/ProductionWindow.h"
#include "ui/ProgressDialog.h"
#include "ui/SelectIcDialog.h"
#include "ui/SerialPortSource.h"
#include "ui/TextView.h"

using kvw::ui::DesktopApp;

namespace {

// A TCP port on this machine that takes connections and never answers, as a hung line server.
class SilentServer {
public:
    SilentServer()
        : fd_(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        auto* any = reinterpret_cast<sockaddr*>(&address);
        if (bind(fd_, any, length) == 0 && listen(fd_, 8) == 0 && getsockname(fd_, any, &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { Close(); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int port() const { return port_; } // 0 when no port could be had

    // The connection waiting to be taken is reset: the program's wait for the server ends at once.
    void Close()
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
    int port_ = 0;
};

// Notes the first paint of the widget it watches.
class PaintWatch final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
    bool painted = false;
};

// The bytes of a transcript, both ways: every field after the time and the direction.
long BytesIn(const std::string& transcript)
{
    long bytes = 0;
    std::istringstream lines(transcript);
    for (std::string line; std::getline(lines, line);)
        bytes
            += std::max(0L, static_cast<long>(QString::fromStdString(line).split(' ', Qt::SkipEmptyParts).size()) - 2);
    return bytes;
}

// What the window looked like when each message appeared.
struct Shown {
    kvw::Message message;
    bool frameVisible = false;
    QString title;
    bool progressDialogHidden = false;
};

class SnapshotPrompts final : public kvw::Prompts {
public:
    void Show(const kvw::Message& message) override { shown.push_back(Snapshot(message)); }
    bool Confirm(const kvw::Message& message) override
    {
        shown.push_back(Snapshot(message));
        return true;
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const Shown& s : shown)
            texts.push_back(s.message.text);
        return texts;
    }

    std::vector<Shown> shown;

private:
    static Shown Snapshot(const kvw::Message& message)
    {
        Shown s { message };
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* frame = qobject_cast<kvw::ui::CMainFrame*>(window);
            if (!frame || !frame->isVisible())
                continue;
            s.frameVisible = true;
            s.title = frame->windowTitle();
            auto* progress = frame->findChild<kvw::ui::ProgressDialog*>();
            s.progressDialogHidden = progress && progress->isHidden();
        }
        return s;
    }
};

// The sample catalogue's KV16A08, selected in the record, with room for an auto run of erase and
// blank check.
const char* kRecord = "14;//Total Items\n1;//COM PORT\nNone;//File Path\nKV16A08;//Device Name\n"
                      "Flash 16 KB;//Device Information\n0;//Device Fuse Size\n16384;//Device Size\n"
                      "3;//Auto Function\nErase\nBlank Check\n;//Auto Content\n0;//Buffer Size\n0;//Buffer Sum\n"
                      "0;//Buffer Start Address\n0;//Buffer End Address\n0;//File Number\nend;//Check Symbo\n";

struct StartupFixture {
    // systemPorts: list this machine's ports and the links in ports/; otherwise no port is present.
    explicit StartupFixture(bool systemPorts = true)
        : ports(systemPorts ? std::unique_ptr<kvw::ui::PortSource>(new kvw::ui::SerialPortSource(folder.path()))
                            : std::make_unique<kvw::test::FakePortSource>())
    {
        folder.CopySampleData();
    }

    void StartWriter(kvw::sim::SimConfig config = {})
    {
        config.programFolder = folder.path();
        config.chipName = "KV16A08";
        sim = std::make_unique<kvw::sim::WriterSim>(config);
        QVERIFY(sim->Start());
        QVERIFY(sim->LinkAs(folder.File("ports/COM1")));
    }

    void StartUp()
    {
        app.OpenWindow();
        app.ConnectAtStartup();
        app.WaitUntilIdle(); // the connection runs on the worker
    }

    QToolButton* Button(int command) const
    {
        QToolBar& bar = app.frame().toolBar();
        for (QAction* action : bar.actions())
            if (!action->isSeparator() && action->data().toInt() == command)
                return qobject_cast<QToolButton*>(bar.widgetForAction(action));
        return nullptr;
    }

    QStringList LogLines() const
    {
        QStringList lines;
        for (const auto& segment : app.document().log.Lines())
            lines << QString::fromStdString(segment.text);
        return lines;
    }

    void SaveScreenshot(const QString& name) const
    {
        QCoreApplication::processEvents(); // the window as the desktop would show it
        QDir().mkpath(KVW_SCREENSHOT_DIR);
        QVERIFY(app.frame().grab().save(QString(KVW_SCREENSHOT_DIR "/%1.png").arg(name)));
    }

    kvw::test::TempFolder folder;
    std::unique_ptr<kvw::sim::WriterSim> sim;
    SnapshotPrompts prompts;
    std::unique_ptr<kvw::ui::PortSource> ports;
    DesktopApp app { folder.Folders(), prompts, *ports };
};

// Runs the command; the title of the dialog of this kind that it opened (and that was closed
// with Cancel), or nothing when none opened.
template <typename Dialog> QString DialogTitleOf(StartupFixture& f, kvw::ui::CommandId command)
{
    QString title;
    kvw::test::DialogAnswers answers;
    answers.Then<Dialog>([&title](Dialog& dialog) {
        title = dialog.windowTitle();
        dialog.reject();
    });
    f.app.frame().Dispatch(command);
    return title;
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void withoutAWriterEveryMessageComesAndStartUpGoesOn()
    {
        StartupFixture f(false); // nothing plugged in: COM1 stays and has no device
        f.StartUp();
        QCOMPARE(f.prompts.Texts(),
            (std::vector<std::string> { "Open Initialize System File Fail!", "Connect Fail, No Respond.\n" }));
        const Shown& connect = f.prompts.shown[1];
        QCOMPARE(QString::fromStdString(connect.message.caption), QString("Writer"));
        // The connection comes last: over the visible, titled window, the progress dialog hidden.
        QVERIFY(connect.frameVisible);
        QCOMPARE(connect.title, QString("KVW7310  3.9.0.1000"));
        QVERIFY(connect.progressDialogHidden);
        QVERIFY(!f.prompts.shown[0].frameVisible); // the record's message comes before the window
        QCOMPARE(f.app.writerApp().firmwareVersionText, std::string("Writer Firmware Version unknow"));
        QVERIFY2(f.app.frame().statusBar()->currentMessage().contains("no such device"),
            qPrintable(f.app.frame().statusBar()->currentMessage()));
    }

    void withTheWriterOnCom1TheConnectionSucceeds()
    {
        StartupFixture f;
        f.folder.Write("Sys_Record.INI", kRecord);
        f.StartWriter();
        f.StartUp();
        QCOMPARE(f.prompts.Texts(), std::vector<std::string> { "     Connect Success\nKVW7310 Firmware V3.7" });
        QCOMPARE(QString::fromStdString(f.prompts.shown[0].message.caption), QString("System"));
        QCOMPARE(f.prompts.shown[0].message.icon, kvw::MessageIcon::Information);
        QCOMPARE(f.app.writerApp().firmwareVersionText, std::string("KVW7310  Firmware Version : 3.7"));
        QCOMPARE(f.app.frame().windowTitle(), QString("KVW7310  3.9.0.1000"));
        QVERIFY(f.app.frame().comPortMenu().popup().actions().at(0)->isChecked());
        QVERIFY(f.app.frame().comPortMenu().popup().actions().at(0)->text().startsWith("COM1 ("));
        f.SaveScreenshot("main-window");
    }

    // 257's low byte is COM1, where a Writer answers: the number opens no port, and the status
    // bar says why.
    void aRecordedPortOutsideTheComNumbersOpensNoPort()
    {
        StartupFixture f(false);
        std::string record = kRecord;
        f.folder.Write("Sys_Record.INI", record.replace(record.find("1;//COM PORT"), 1, "257"));
        f.StartWriter();
        f.StartUp();
        QCOMPARE(f.prompts.Texts().back(), std::string("Connect Fail, No Respond.\n"));
        QCOMPARE(f.app.frame().statusBar()->currentMessage(),
            QString("COM257 (no device for this number) could not be opened: the number is outside the COM numbers "
                    "1 to 255"));
        QCOMPARE(f.app.document().settings->comPort, 257);
    }

    void connectFindsAWriterPluggedInLater()
    {
        StartupFixture f(false);
        f.StartUp();
        QVERIFY(!f.app.frame().statusBar()->currentMessage().isEmpty());
        f.StartWriter();
        f.app.frame().Dispatch(kvw::ui::CommandId::Connect);
        f.app.WaitUntilIdle();
        QCOMPARE(f.prompts.Texts().back(), std::string("     Connect Success\nKVW7310 Firmware V3.7"));
        QVERIFY(f.app.frame().statusBar()->currentMessage().isEmpty()); // the port's trouble is over
        QCOMPARE(f.app.writerApp().firmwareVersionText, std::string("KVW7310  Firmware Version : 3.7"));
    }

    // The pane beside the key indicators follows every command: a failed start-up stays told
    // until a command hears the Writer, a silent Writer makes it not connected again.
    void theWriterPaneTellsThePortTheFirmwareAndTheState()
    {
        StartupFixture f;
        f.folder.Write("Sys_Record.INI", kRecord);
        f.StartWriter({ .faults = { .silent = true } });
        f.StartUp();
        QLabel& pane = f.app.frame().writerPane();
        QCOMPARE(pane.text(), QString("COM1 | not connected: the start-up connection failed"));
        f.SaveScreenshot("main-window-not-connected");

        f.app.writerApp().engine().SetResyncQuietMs(300);
        f.sim->SetFaults({});
        QTest::mouseClick(f.Button(32778), Qt::LeftButton);
        QCOMPARE(pane.text(), QString("COM1 | busy"));
        f.app.WaitUntilIdle();
        QCOMPARE(f.LogLines().back(), QString("Chip Erase =>PASS"));
        QCOMPARE(pane.text(), QString("COM1 | connected"));

        f.app.frame().Dispatch(kvw::ui::CommandId::Connect);
        f.app.WaitUntilIdle();
        QCOMPARE(pane.text(), QString("COM1 | firmware 3.7 | connected"));
        f.SaveScreenshot("main-window-connected");

        f.sim->SetFaults({ .silent = true });
        QTest::mouseClick(f.Button(32778), Qt::LeftButton);
        f.app.WaitUntilIdle();
        QCOMPARE(f.LogLines().back(), QString("Chip Erase =>FAIL"));
        QCOMPARE(pane.text(), QString("COM1 | firmware 3.7 | not connected"));

        // The production window takes the port until the main window's Connect takes it back.
        f.sim->SetFaults({});
        f.app.frame().Dispatch(kvw::ui::CommandId::Production);
        f.app.WaitUntilIdle();
        QVERIFY(f.app.productionWindow() && f.app.productionWindow()->isVisible());
        QCOMPARE(pane.text(), QString("COM1 | firmware 3.7 | in use by the production window"));
        f.app.frame().Dispatch(kvw::ui::CommandId::Connect);
        f.app.WaitUntilIdle();
        QCOMPARE(pane.text(), QString("COM1 | firmware 3.7 | connected"));
    }

    void editBufferOpensAFurtherEditorEachTime()
    {
        StartupFixture f(false);
        f.StartUp();
        size_t messages = f.prompts.shown.size();
        for (int opened = 1; opened <= 2; ++opened) {
            f.app.frame().Dispatch(kvw::ui::CommandId::EditBuffer);
            auto editors = f.app.frame().findChildren<kvw::ui::BufferEditorFrame*>();
            QCOMPARE(editors.size(), opened);
            for (auto* editor : editors) {
                QVERIFY(editor->isVisible());
                QCOMPARE(editor->windowTitle(), QString("TestName"));
                QCOMPARE(editor->image().imageSize(), f.app.document().settings->deviceSize);
            }
        }
        QCOMPARE(f.prompts.shown.size(), messages);
        QVERIFY(f.app.document().log.Lines().empty());
    }

    void theFileAndSettingCommandsOpenTheirWindows()
    {
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); // a file dialog the test can answer
        StartupFixture f(false);
        f.StartUp();
        size_t messages = f.prompts.shown.size();
        using enum kvw::ui::CommandId;
        QCOMPARE(DialogTitleOf<QFileDialog>(f, FileOpen), QString("Open"));
        QCOMPARE(DialogTitleOf<QFileDialog>(f, SaveBufferData), QString("Save As"));
        QCOMPARE(DialogTitleOf<kvw::ui::SelectIcDialog>(f, SelectIc), QString("Select Target IC"));
        QCOMPARE(DialogTitleOf<kvw::ui::AutoSelectionDialog>(f, EditAuto), QString("Auto Selection"));
        QCOMPARE(DialogTitleOf<kvw::ui::ConfigSettingDialog>(f, BookSectorSetting), QString("Config Setting"));
        f.app.document().settings.Edit([&](kvw::SettingValues& values) { values.filePath = "/work/old.bin\n"; });
        f.app.frame().Dispatch(FileNew);
        QCOMPARE(f.app.document().settings->filePath, std::string("None"));
        QCOMPARE(f.prompts.shown.size(), messages);
    }

    void theEraseButtonRunsTheWholeOperation()
    {
        StartupFixture f;
        f.folder.Write("Sys_Record.INI", kRecord);
        f.StartWriter();
        f.StartUp();
        QTest::mouseClick(f.Button(32778), Qt::LeftButton);
        f.app.WaitUntilIdle();
        QCOMPARE(f.LogLines(), (QStringList { "ERASE...", "Chip Erase =>PASS" }));
    }

    void readsRunThroughTheOneProgressDialog()
    {
        StartupFixture f;
        f.folder.Write("Sys_Record.INI", kRecord);
        f.StartWriter();
        f.StartUp();
        WId progressWindow = f.app.progressDialog().winId();
        for (int run = 0; run < 2; ++run) {
            QTest::mouseClick(f.Button(32784), Qt::LeftButton);
            f.app.WaitUntilIdle();
            QVERIFY(f.app.progressDialog().isHidden());
            QVERIFY(f.app.progressDialog().progressBar().value() > 0); // the read drove it
        }
        QCOMPARE(
            f.LogLines(), (QStringList { "Read Flash...", "Read Flash =>PASS", "Read Flash...", "Read Flash =>PASS" }));
        QCOMPARE(f.app.frame().findChildren<kvw::ui::ProgressDialog*>().size(), 1);
        QCOMPARE(f.app.progressDialog().winId(), progressWindow);
    }

    void theAutoRunButtonCountsAPass()
    {
        StartupFixture f;
        f.folder.Write("Sys_Record.INI", kRecord);
        f.StartWriter();
        f.StartUp();
        QTest::mouseClick(f.Button(32772), Qt::LeftButton);
        f.app.WaitUntilIdle();
        QStringList lines = f.LogLines();
        QVERIFY2(lines.size() >= 6, qPrintable(lines.join('|')));
        QVERIFY(lines.first().startsWith("---------- AUTO RUN START"));
        QVERIFY(lines.contains("Chip Erase =>PASS"));
        QVERIFY(lines.contains("Blank Check =>PASS"));
        QVERIFY(lines.last().startsWith("------------ AUTO RUN END"));
        QCOMPARE(f.app.document().settings->passCount, 1);
        f.SaveScreenshot("main-window-after-auto-run");
    }

    void theCompareButtonListsTheDifferencesAndTheStatusBarSaysWhy()
    {
        StartupFixture f;
        f.folder.Write("Sys_Record.INI", kRecord);
        f.StartWriter();
        std::vector<uint8_t> chip(16384, 0xFF);
        chip[0x2A] = 0x00;
        f.sim->SetMemory(chip);
        f.StartUp();
        f.app.document().buffer.Change(
            [&](kvw::BufferFile& file) { return file.WriteAt(0, std::vector<uint8_t>(16384, 0xFF)); });
        QTest::mouseClick(f.Button(32814), Qt::LeftButton);
        f.app.WaitUntilIdle();
        QCOMPARE(f.LogLines(),
            (QStringList { "COMPARE...", "Compare =>FAIL", "1 byte differs:", "0x0002A: buffer FF, chip 00" }));
        QCOMPARE(f.app.frame().reasonPane().text(), QString("reason: 1 byte differs, the first at 0x2A"));
        QCOMPARE(f.app.writerApp().lastCompare.chipImage, chip);
        f.SaveScreenshot("main-window-after-compare");
    }

    void linksInPortsAreListedUnderTheirNumbers()
    {
        StartupFixture f;
        f.StartWriter();
        QVERIFY(f.sim->LinkAs(f.folder.File("ports/COM9")));
        std::filesystem::create_symlink("/dev/nonexistent-adapter", f.folder.File("ports/COM5"));
        auto records = kvw::ui::SerialPortSource(f.folder.path()).ListPorts();
        QVERIFY(records);
        QStringList names;
        for (const auto& record : *records)
            names << QString::fromStdString(record.portName + " " + record.description);
        const QString pty = QString::fromStdString(std::filesystem::canonical(f.sim->slavePath()).string());
        QCOMPARE(names.mid(0, 2), (QStringList { "COM1 " + pty, "COM9 " + pty }));
        QVERIFY(!names.join(' ').contains("COM5")); // an unplugged, pinned adapter is absent
    }

    // A read waiting for a silent Writer, cancelled from the progress dialog: its FAIL line says
    // why, and with the Writer back the same read passes.
    void theProgressDialogsCancelStopsTheReadAndTheNextOnePasses()
    {
        StartupFixture f;
        f.folder.Write("Sys_Record.INI", kRecord);
        f.StartWriter();
        f.StartUp();
        f.app.writerApp().engine().SetResyncQuietMs(300);
        f.sim->SetFaults({ .silent = true });
        QTest::mouseClick(f.Button(32784), Qt::LeftButton);
        QTRY_VERIFY(f.app.progressDialog().isVisible());
        QVERIFY(f.app.progressDialog().cancelButton().isEnabled());
        QElapsedTimer cancelled;
        cancelled.start();
        QTest::mouseClick(&f.app.progressDialog().cancelButton(), Qt::LeftButton);
        f.app.WaitUntilIdle();
        // Well before the 10 s a silent Writer's first byte is waited for, even on a loaded machine.
        QVERIFY2(cancelled.elapsed() < 5000, qPrintable(QString::number(cancelled.elapsed())));
        QCOMPARE(f.LogLines(), (QStringList { "Read Flash...", "Read Flash=>FAIL" }));
        QCOMPARE(f.app.document().log.Lines().back().reason, std::string("cancelled"));
        QCOMPARE(f.app.frame().reasonPane().text(), QString("reason: cancelled"));

        f.sim->SetFaults({});
        QTest::mouseClick(f.Button(32784), Qt::LeftButton);
        f.app.WaitUntilIdle();
        QVERIFY2(f.LogLines().back() == "Read Flash =>PASS", f.app.document().log.Lines().back().reason.c_str());
    }

    // The progress dialog lasts as long as its command: after the last block it says what the
    // program waits for and keeps its Cancel; a button pressed meanwhile is told as not started.
    void theProgressDialogStaysUntilTheCommandsOutcome()
    {
        StartupFixture f;
        f.folder.Write("Sys_Record.INI", kRecord);
        const std::string transcript = f.folder.File("writer.txt");
        f.StartWriter({ .paced = true, .transcriptPath = transcript });
        f.StartUp();
        f.app.document().settings.Edit([](kvw::SettingValues& values) {
            values.bufferSize = 16384;
            values.bufferEndAddress = 16383;
        });
        f.app.writerApp().engine().SetResyncQuietMs(300);
        const long before = BytesIn(f.folder.Read("writer.txt"));
        f.sim->SetFaults({}); // counts the positions from here
        QTest::mouseClick(f.Button(32777), Qt::LeftButton);
        f.app.WaitUntilIdle();
        QCOMPARE(f.LogLines().back(), QString("Program =>PASS"));
        QVERIFY(f.app.progressDialog().isHidden());
        const long programBytes = BytesIn(f.folder.Read("writer.txt")) - before;

        f.sim->SetFaults({ .silentAfter = programBytes - 1 }); // the final status never comes
        QTest::mouseClick(f.Button(32777), Qt::LeftButton);
        kvw::ui::ProgressDialog& dialog = f.app.progressDialog();
        QTRY_VERIFY(dialog.isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(dialog.statusText().text(), QString("waiting for the Writer's result"), 5000);
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.cancelButton().isEnabled());
        QVERIFY(f.app.IsWorking());
        kvw::test::SaveScreenshot(dialog, "progress-dialog-final-wait");

        QTest::mouseClick(f.Button(32778), Qt::LeftButton);
        QCOMPARE(f.app.frame().statusBar()->currentMessage(),
            QString("Erase MCU not started: another command is still running."));
        QTest::mouseMove(f.app.frame().textView().viewport()); // the pointer leaves the button
        QCOMPARE(f.app.frame().statusBar()->currentMessage(),
            QString("Erase MCU not started: another command is still running."));

        QTest::mouseClick(&dialog.cancelButton(), Qt::LeftButton);
        f.app.WaitUntilIdle();
        QCOMPARE(f.LogLines().back(), QString("Program =>FAIL"));
        QCOMPARE(f.app.document().log.Lines().back().reason, std::string("cancelled"));
        QVERIFY(dialog.isHidden());
        QCOMPARE(f.app.frame().statusBar()->currentMessage(), QString());
    }

    // While the worker waits for a silent Writer the window answers: a repaint asked for is
    // served while the command still waits. Closing then asks, stops the command and closes.
    void theWindowAnswersDuringAWaitAndClosingStopsTheCommand()
    {
        StartupFixture f;
        f.folder.Write("Sys_Record.INI", kRecord);
        f.StartWriter();
        f.StartUp();
        f.sim->SetFaults({ .silent = true });
        QTest::mouseClick(f.Button(32778), Qt::LeftButton);
        QTRY_COMPARE(f.LogLines(), QStringList { "ERASE..." }); // the erase is waiting for its echo
        QVERIFY(f.app.IsWorking());

        QWidget* pane = f.app.frame().textView().viewport();
        PaintWatch watch;
        pane->installEventFilter(&watch);
        QElapsedTimer served;
        served.start();
        pane->update();
        QTRY_VERIFY_WITH_TIMEOUT(watch.painted, 5000);
        qInfo("repaint served in %lld ms during the wait", static_cast<long long>(served.elapsed()));
        QVERIFY(f.app.IsWorking()); // served during the wait, not after it

        size_t asked = f.prompts.shown.size();
        f.app.frame().close();
        QCOMPARE(
            f.prompts.Texts().at(asked), std::string("A command is still running. Stop it and close the program?"));
        QCOMPARE(f.prompts.shown.at(asked).message.confirmButton, std::string("Stop and close"));
        QCOMPARE(f.prompts.shown.at(asked).message.declineButton, std::string("Keep running"));
        QTRY_VERIFY_WITH_TIMEOUT(!f.app.frame().isVisible(), 10000);
        QCOMPARE(f.LogLines(), (QStringList { "ERASE...", "Chip Erase =>FAIL" }));
        QCOMPARE(f.app.document().log.Lines().back().reason, std::string("cancelled"));
        QVERIFY(f.folder.Read("Sys_Record.INI").starts_with("14;//Total Items\n")); // written on the way out
    }

    // A line server that takes the connection and never answers holds neither the window nor the
    // start-up: the store opens on the worker, and the connection to the Writer follows it. The
    // server waits a minute before it gives up, so a busy machine paints well within it, and is
    // closed once the window has shown it answers.
    void aLineServerThatDoesNotAnswerDoesNotHoldTheWindow()
    {
        SilentServer server;
        QVERIFY(server.port() != 0);
        StartupFixture f(false);
        // The serial number makes the store ask the server for the next number as it opens.
        f.folder.Write("Production.ini",
            "Store=postgresql://kvw@127.0.0.1:" + std::to_string(server.port())
                + "/postgres?connect_timeout=60\nSerial=0x8:4:le:1\n");
        f.app.OpenWindow();
        QVERIFY(f.app.IsWorking()); // the server has not answered yet

        QWidget* pane = f.app.frame().textView().viewport();
        PaintWatch watch;
        pane->installEventFilter(&watch);
        pane->update();
        QTRY_VERIFY_WITH_TIMEOUT(watch.painted, 30000);
        QVERIFY(f.app.IsWorking()); // painted while the server is still waited for

        server.Close();
        f.app.ConnectAtStartup();
        f.app.WaitUntilIdle();
        QCOMPARE(f.prompts.Texts(),
            (std::vector<std::string> { "Open Initialize System File Fail!", "Connect Fail, No Respond.\n" }));
    }

    void closingWritesTheRecordAndReleasesTheBuffer()
    {
        StartupFixture f(false);
        f.StartUp();
        f.app.document().settings.Edit([&](kvw::SettingValues& values) { values.comPort = 4; });
        QVERIFY(f.app.frame().close());
        QVERIFY(f.folder.Read("Sys_Record.INI").starts_with("14;//Total Items\n4;//COM PORT\n"));
        kvw::test::RecordingPrompts later;
        kvw::SysDoc next(f.folder.path(), later); // a second copy may take the buffer now
        QCOMPARE(next.bufferStatus(), kvw::BufferFile::OpenStatus::Open);
    }
};

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
