#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "document/SysDoc.h"
#include "files/BufferCommands.h"
#include "job/JobMaking.h"
#include "job/JobSigning.h"
#include "job/MinisignText.h"
#include "job/Sha256.h"
#include "job/SigningKeys.h"
#include "production/ProductionDatabase.h"
#include "production/ProductionSettings.h"
#include "sim/WriterSim.h"
#include "tests/support/JobFolder.h"
#include "tests/support/RecordingPrompts.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/FakeFileChooser.h"
#include "tests/ui/UiFixtures.h"
#include "ui/CMainFrame.h"
#include "ui/DesktopApp.h"
#include "ui/ProductionWindow.h"
#include "ui/StringTable.h"
#include "ui/WriterTile.h"

using kvw::ui::CommandId;

namespace {

constexpr int kRunTimeoutMs = 30000;
const QString kHeld = QStringLiteral("A production job is open: close it to change this");

// What a job holds in the main window, and what it leaves alone.
const CommandId kHeldCommands[] = { CommandId::SelectIc, CommandId::FileOpen, CommandId::FileNew, CommandId::EditBuffer,
    CommandId::BookSectorSetting, CommandId::EditAuto, CommandId::SerialNumber, CommandId::OpenJob };
const CommandId kFreeCommands[] = { CommandId::EraseMcu, CommandId::SaveBufferData, CommandId::Production };

// A station that trusts the engineer's key (Production.ini's TrustedJobKey) and the engineer's
// job for KV16A08 in jobs/, signed: erase, program and verify, a serial number at 2 in two hex
// digits from 0xA0. Asked for, the job names a line's server that cannot be reached as its store,
// and the station numbers its own chips at 8, one byte from 1. The desktop program's window is
// open, its file dialogs answered by files.
struct JobStation {
    explicit JobStation(bool jobNamesAStore = false)
    {
        kvw::test::PrepareJobFolder(folder);
        engineer = NewPair();
        QVERIFY(kvw::job::WriteKeyPair(folder.File("engineer.key"), engineer).ok());
        kvw::production::ProductionSettings settings;
        settings.trustedJobKey = folder.File("engineer.key.pub");
        if (jobNamesAStore)
            settings.serial = kvw::production::SerialSetting {
                .address = 8, .width = 1, .format = kvw::production::SerialFormat::LittleEndian, .start = 1
            };
        QVERIFY(kvw::production::WriteProductionSettings(folder.path(), settings));
        kvw::job::JobRequest request { .jobPath = jobPath,
            .chip = "KV16A08",
            .open = { .path = folder.File("image.bin") },
            .autoSet = { .operations = 1 | 4 | 8 },
            .serial = kvw::production::SerialSetting { .address = 2,
                .width = 2,
                .format = kvw::production::SerialFormat::Hexadecimal,
                .start = 0xA0 },
            .store = jobNamesAStore ? "postgresql://kvw@/none?host=" + folder.File("nowhere") : "" };
        QVERIFY(kvw::job::MakeJob(request, folder.Folders(), prompts).ok());
        QVERIFY(kvw::job::SignJob(jobPath, engineer.secretKey).ok());
        app.OpenWindow();
        app.WaitUntilIdle(); // the record opens on the worker
        prompts.shown.clear();
        files->jobPath = jobPath;
    }

    static kvw::job::KeyPair NewPair()
    {
        auto pair = kvw::job::MakeKeyPair();
        return pair.ok() ? pair.value() : kvw::job::KeyPair {};
    }

    void OpenJob()
    {
        app.frame().Dispatch(CommandId::OpenJob);
        app.WaitUntilIdle();
    }

    // Until its Writers have stopped, then as the window shows them.
    static void RunAll(kvw::ui::ProductionWindow& window)
    {
        window.StartAll();
        QVERIFY(window.AnyRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!window.AnyRunning(), kRunTimeoutMs);
        window.Refresh();
    }

    // Every menu item and tool button of the command.
    QList<QAction*> Actions(CommandId command) const
    {
        QList<QAction*> found;
        for (QAction* action : app.frame().findChildren<QAction*>())
            if (action->data().toInt() == static_cast<int>(command))
                found << action;
        return found;
    }

    // The texts of the window's buttons that can be pressed, and whether a ports field shows, in
    // alphabetical order.
    static QStringList OfferedButtons(const kvw::ui::ProductionWindow& window)
    {
        QStringList texts;
        for (QPushButton* button : window.findChildren<QPushButton*>())
            if (button->isVisibleTo(&window) && button->isEnabled())
                texts << button->text();
        for (QLineEdit* field : window.findChildren<QLineEdit*>())
            if (field->isVisibleTo(&window))
                texts << QStringLiteral("a ports field");
        texts.sort();
        return texts;
    }

    kvw::test::TempFolder folder;
    kvw::test::RecordingPrompts prompts;
    kvw::test::FakePortSource ports;
    kvw::test::FakeFileChooser* files = new kvw::test::FakeFileChooser; // the application's
    kvw::ui::DesktopApp app { folder.Folders(), prompts, ports, std::unique_ptr<kvw::ui::FileChooser>(files) };
    std::string jobPath = folder.File("jobs/line.kvwjob");
    kvw::job::KeyPair engineer;
};

} // namespace

class JobOperatorTest : public QObject {
    Q_OBJECT

private slots:
    void aSignedJobOpensInOperatorModeAndHoldsWhatItFixesUntilClosed()
    {
        JobStation s;
        s.OpenJob();
        QCOMPARE(s.prompts.Texts(), std::vector<std::string> {});
        kvw::ui::ProductionWindow* window = s.app.productionWindow();
        QVERIFY(window && window->job() && window->isVisible());
        const std::string imageSha = kvw::job::Sha256Hex(s.folder.Read("image.bin"));
        QCOMPARE(window->jobHeaderText(),
            QString::fromStdString("Job: line\nChip: KV16A08\nImage: image.bin (SHA-256 " + imageSha.substr(0, 12)
                + ")\nSignature: signed by key " + kvw::job::KeyIdText(s.engineer.publicKey.keyId) + ", verified"));
        QCOMPARE(s.app.document().settings->deviceName, std::string("KV16A08"));
        const std::string loaded = s.folder.File("jobs/image.bin") + "\n"; // as the record keeps it
        QCOMPARE(s.app.document().settings->filePath, loaded);
        QTRY_VERIFY_WITH_TIMEOUT(!window->IsBusy(), kRunTimeoutMs); // it looked for Writers and found none
        QCOMPARE(JobStation::OfferedButtons(*window), (QStringList { "Close Job", "Start all (F5)", "Stop all (F6)" }));
        // With no ports to type, Start all looks for the Writers plugged in since.
        kvw::sim::WriterSim writer({ .programFolder = s.folder.path(), .chipName = "KV16A08" });
        QVERIFY(writer.Start() && writer.LinkAs(s.folder.File("ports/COM1")));
        window->StartAll();
        QTRY_VERIFY_WITH_TIMEOUT(!window->IsBusy(), kRunTimeoutMs);
        QCOMPARE(window->tileCount(), size_t { 1 });
        QCOMPARE(window->tile(0).stateText(), QStringLiteral("IDLE"));

        for (CommandId command : kHeldCommands) {
            const QList<QAction*> actions = s.Actions(command);
            QVERIFY(!actions.isEmpty());
            for (QAction* action : actions) {
                QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
                QCOMPARE(action->toolTip(), kHeld);
                QCOMPARE(action->statusTip(), kHeld);
            }
        }
        for (CommandId command : kFreeCommands)
            for (QAction* action : s.Actions(command))
                QVERIFY2(action->isEnabled(), qPrintable(action->text()));
        // Nor does the command run when asked for without its button.
        s.app.frame().Dispatch(CommandId::FileNew);
        QCOMPARE(s.app.document().settings->filePath, loaded);
        QCOMPARE(s.app.frame().statusBar()->currentMessage(), kHeld);

        window->findChild<QPushButton*>(QStringLiteral("closeJob"))->click();
        QVERIFY(!window->job());
        QCOMPARE(window->jobHeaderText(), QString());
        QVERIFY(JobStation::OfferedButtons(*window).contains(QStringLiteral("a ports field")));
        for (CommandId command : kHeldCommands) {
            const kvw::ui::StringTable::Prompt prompt = kvw::ui::StringTable::PromptOf(static_cast<int>(command));
            for (QAction* action : s.Actions(command)) {
                QVERIFY2(action->isEnabled(), qPrintable(action->text()));
                QCOMPARE(action->statusTip(), prompt.statusText);
            }
        }
        QCOMPARE(s.Actions(CommandId::FileOpen).last()->toolTip(), QStringLiteral("Open"));
        s.app.frame().Dispatch(CommandId::FileNew);
        QCOMPARE(s.app.document().settings->filePath, std::string("None"));
    }

    // Each is refused with its finding, before anything of it goes into the document.
    void aJobThatDoesNotCheckIsRefusedWithItsFinding()
    {
        const struct {
            const char* intent;
            std::function<void(JobStation&)> change;
            std::string said;
        } cases[] = {
            { "a line changed after signing",
                [](JobStation& s) {
                    std::string text = s.folder.Read("jobs/line.kvwjob");
                    const size_t at = text.find("config = 0");
                    QVERIFY(at != std::string::npos);
                    text.replace(at, 10, "config = 1");
                    s.folder.Write("jobs/line.kvwjob", text);
                },
                "does not match: the job changed after signing" },
            { "an image byte changed",
                [](JobStation& s) {
                    std::string image = s.folder.Read("jobs/image.bin");
                    image[7] ^= 1;
                    s.folder.Write("jobs/image.bin", image);
                },
                "is not the one the job was made with" },
            { "unsigned", [](JobStation& s) { std::filesystem::remove(s.jobPath + ".sig"); }, "the job is not signed" },
            { "another key's",
                [](JobStation& s) { QVERIFY(kvw::job::SignJob(s.jobPath, JobStation::NewPair().secretKey).ok()); },
                "not by the trusted key" },
        };
        for (const auto& c : cases) {
            JobStation s;
            const std::string chipBefore = s.app.document().settings->deviceName;
            c.change(s);
            s.OpenJob();
            QCOMPARE(s.prompts.shown.size(), size_t { 1 });
            const std::string& text = s.prompts.shown[0].text;
            QVERIFY2(text.starts_with("The job was not opened:\n") && text.find(c.said) != std::string::npos,
                (std::string(c.intent) + ": " + text).c_str());
            QVERIFY2(!s.app.productionWindow() || !s.app.productionWindow()->job(), c.intent);
            QCOMPARE(s.app.document().settings->deviceName, chipBefore);
            for (QAction* action : s.Actions(CommandId::FileOpen))
                QVERIFY2(action->isEnabled(), c.intent);
        }
    }

    // The Writer found runs the job as it was loaded, whatever the main window's buffer holds since,
    // and stamps the job's numbers; an image changed on the disk since stops the next start, and
    // the window says why.
    void theOperatorRunsTheJobAndAChangedImageRefusesTheNextStart()
    {
        JobStation s;
        kvw::sim::WriterSim writer({ .programFolder = s.folder.path(), .chipName = "KV16A08" });
        QVERIFY(writer.Start());
        QVERIFY(writer.LinkAs(s.folder.File("ports/COM1")));
        s.OpenJob();
        kvw::ui::ProductionWindow& window = *s.app.productionWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!window.IsBusy() && window.tileCount() > 0, kRunTimeoutMs);
        QCOMPARE(window.tileCount(), size_t { 1 });
        kvw::NewBuffer(s.app.document()); // as a read in the main window would change it
        JobStation::RunAll(window);
        QCOMPARE(window.tile(0).stateText(), QStringLiteral("PASS"));
        std::string expected = s.folder.Read("image.bin");
        expected.replace(2, 2, "A0");
        const std::vector<uint8_t> memory = writer.Memory();
        QCOMPARE(std::string(memory.begin(), memory.begin() + 4096), expected);
        kvw::production::ProductionDatabase database(s.folder.path(), "");
        auto rows = database.store().Rows({});
        QVERIFY(rows.ok() && rows.value().size() == 1);
        QCOMPARE(rows.value()[0].origin,
            (kvw::production::RowOrigin { "line", kvw::job::Sha256Hex(s.folder.Read("jobs/line.kvwjob")),
                kvw::job::Sha256Hex(s.folder.Read("image.bin")) }));
        QCOMPARE(window.refusalText(), QString());

        std::string image = s.folder.Read("jobs/image.bin");
        image[100] ^= 1;
        s.folder.Write("jobs/image.bin", image);
        window.StartOne(0);
        QVERIFY(!window.AnyRunning());
        QVERIFY2(window.refusalText().startsWith(QStringLiteral("Not started: the image "))
                && window.refusalText().contains(QStringLiteral("is not the one the job was made with")),
            qPrintable(window.refusalText()));
        window.StartAll();
        QVERIFY(!window.AnyRunning());
        kvw::test::SaveScreenshot(window, QStringLiteral("production-operator-mode"));
    }

    // The numbers come from the job's store while the job is open, and from the station's own
    // once it is closed, its rows naming no job and still the job's image.
    void aJobsStoreTakesItsRowsUntilTheJobCloses()
    {
        JobStation s(true);
        kvw::sim::WriterSim writer({ .programFolder = s.folder.path(), .chipName = "KV16A08" });
        QVERIFY(writer.Start() && writer.LinkAs(s.folder.File("ports/COM1")));
        s.OpenJob();
        kvw::ui::ProductionWindow& window = *s.app.productionWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!window.IsBusy() && window.tileCount() == 1, kRunTimeoutMs);
        JobStation::RunAll(window);
        QCOMPARE(window.tile(0).stateText(), QStringLiteral("FAIL"));
        QVERIFY2(window.tile(0).reasonText().contains(QStringLiteral("production server")),
            qPrintable(window.tile(0).reasonText()));

        window.CloseJob();
        s.app.WaitUntilIdle();
        JobStation::RunAll(window);
        QCOMPARE(window.tile(0).stateText(), QStringLiteral("PASS"));
        QCOMPARE(writer.Memory().at(8), uint8_t { 1 });
        kvw::production::ProductionDatabase database(s.folder.path(), "");
        auto rows = database.store().Rows({});
        QVERIFY(rows.ok() && rows.value().size() == 1);
        QCOMPARE(rows.value()[0].origin,
            (kvw::production::RowOrigin { .imageSha256 = kvw::job::Sha256Hex(s.folder.Read("image.bin")) }));
    }
};

QTEST_MAIN(JobOperatorTest)
#include "JobOperatorTest.moc"
