#include <QDir>
#include <QTest>
#include <QWindow>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "app/WriterApp.h"
#include "catalog/TargetSelection.h"
#include "document/SysDoc.h"
#include "files/BufferCommands.h"
#include "gang/CommandRunner.h"
#include "gang/GangPlan.h"
#include "ops/AutoRun.h"
#include "production/ProductionStore.h"
#include "production/RecordedCommandRunner.h"
#include "production/SerialSetting.h"
#include "sim/WriterSim.h"
#include "tests/support/RecordingPrompts.h"
#include "tests/support/RunGate.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/UiFixtures.h"
#include "ui/ProductionWindow.h"
#include "ui/WriterTile.h"

using kvw::ui::ProductionWindow;
using kvw::ui::WriterTile;

namespace {

// An upper limit only: the waits end as soon as their condition holds, so a passing test is not
// slowed by it.
constexpr int kRunTimeoutMs = 30000;

// A document holding a 16 KB image for KV16A08 and the auto run of erase, blank check, program
// and verify; three simulated Writers as COM1 to COM3, of which COM2 is unplugged (its line hung
// up) in the middle of the program.
struct LineFixture {
    // The files are put in the folder before the document is opened on it. The target is chosen
    // before the image is loaded, and the auto run is set last.
    LineFixture()
    {
        folder.CopySampleData();
        std::string image;
        // Byte i is i * 13 modulo 256, for example 1300 - 1280 = 20 at offset 100. As 13 is odd,
        // any 256 bytes in a row are all different, so shifted data does not go unnoticed.
        for (size_t i = 0; i < 16 * 1024; ++i)
            image += static_cast<char>((i * 13) & 0xFF);
        folder.Write("image.bin", image);
        document = std::make_unique<kvw::SysDoc>(folder.path(), prompts);
        kvw::SelectTarget(*document, "KV16A08", prompts);
        kvw::OpenIntoBuffer(*document, kvw::OpenRequest { folder.File("image.bin") }, prompts);
        kvw::ApplyAutoSelection(*document, true, 1 | 2 | 4 | 8);
        // The line of COM2 closes after 3000 bytes, well short of the 16384 bytes of the image, so
        // the program cannot finish.
        for (int port = 1; port <= 3; ++port)
            Plug(port, port == 2 ? kvw::sim::Faults { .closeAfterBytes = 3000 } : kvw::sim::Faults {});
    }

    // A Writer on COM port, in place of any before it.
    void Plug(int port, kvw::sim::Faults faults)
    {
        // The new Writer is running and linked before the assignment at the end destroys the one
        // it replaces. A failed QVERIFY leaves only this method, so the slot then keeps what it
        // had.
        auto writer = std::make_unique<kvw::sim::WriterSim>(
            kvw::sim::SimConfig { .programFolder = folder.path(), .chipName = "KV16A08", .faults = faults });
        QVERIFY(writer->Start());
        QVERIFY(writer->LinkAs(folder.File("ports/COM" + std::to_string(port))));
        // Ports count from 1 and slots from 0, so COM4 goes into slot 3. The maximum keeps the
        // list from shrinking when a lower port is plugged in again.
        writers.resize(std::max(writers.size(), static_cast<size_t>(port)));
        writers[static_cast<size_t>(port - 1)] = std::move(writer);
    }

    // Compares whole lines: a longer line that merely contains the text does not count.
    bool Logged(const std::string& line) const
    {
        for (const auto& entry : document->log.Lines())
            if (entry.text == line)
                return true;
        return false;
    }

    // The document is made from the folder and the prompts, so it is declared after them and
    // destroyed before them. The Writers come last and go first.
    kvw::test::TempFolder folder;
    kvw::test::RecordingPrompts prompts;
    std::unique_ptr<kvw::SysDoc> document;
    std::vector<std::unique_ptr<kvw::sim::WriterSim>> writers;
};

// A line's server that has stopped answering: a number is never given, until the waits are released.
class SilentStore final : public kvw::production::ProductionStore {
public:
    using Status = kvw::production::StoreStatus;
    template <typename T> using Result = kvw::production::StoreResult<T>;

    // Accepts the row and forgets it, so recording a result is never what holds a Writer up.
    Status Append(const kvw::production::ProductionRow&) override { return kvw::production::StoreOk(); }
    Result<kvw::production::RowPage> Page(const kvw::production::RowFilter&, size_t) override
    {
        return kvw::production::RowPage {};
    }
    // Blocks inside Silence and then reports the store as unreachable; on no path is a number
    // given.
    Result<kvw::production::SerialAllocation> AllocateSerial(const kvw::production::SerialSeries&) override
    {
        return Result<kvw::production::SerialAllocation>::Failure(
            kvw::production::StoreFailure::Unreachable, Silence());
    }
    // Waits like AllocateSerial and is counted in the same total.
    Result<uint64_t> NextSerial(const kvw::production::SerialSeries&) override
    {
        return Result<uint64_t>::Failure(kvw::production::StoreFailure::Unreachable, Silence());
    }
    // Reports the store as ready, so that the waiting happens at the request for a number.
    Status Ready() override { return kvw::production::StoreOk(); }
    // Each call moves the counter on and wakes those waiting at that moment. A request that comes
    // later notes the new count and waits afresh.
    void ReleaseWaiting() override
    {
        std::lock_guard lock(mutex_);
        ++releases_;
        changed_.notify_all();
    }

    // How many requests have begun to wait so far. The count does not go down when they are
    // released.
    int Waiting()
    {
        std::lock_guard lock(mutex_);
        return waiting;
    }

private:
    // Waits until released, or a minute; why no answer came.
    std::string Silence()
    {
        // The counter is noted under the same lock that the wait gives up, so a release cannot
        // slip in between unseen. Waiting gives the lock up, which lets a second Writer join.
        // Comparing the counter also keeps a spurious wake-up from passing for a release.
        std::unique_lock lock(mutex_);
        ++waiting;
        const int releases = releases_;
        bool released = changed_.wait_for(lock, std::chrono::seconds(60), [&] { return releases_ != releases; });
        // The two texts differ on purpose: only the released one contains "stopped", which tells a
        // release from the minute running out.
        return released ? "production server: stopped" : "no answer within 60 s";
    }

    // Guards both counters, which are touched by the Writers' threads and by the test's.
    std::mutex mutex_;
    std::condition_variable changed_;
    int waiting = 0;
    int releases_ = 0;
};

void WaitForTheWriters(ProductionWindow& window)
{
    // On a timeout the macro returns from this helper only. The test is marked as failed but goes
    // on to its own checks, with Writers perhaps still running.
    QTRY_VERIFY_WITH_TIMEOUT(!window.AnyRunning(), kRunTimeoutMs);
    QCoreApplication::processEvents(); // the last queued log lines
    window.Refresh();
}

// What the recording of a production run adds to each command: a serial number for the chip.
class StampingRunner final : public kvw::CommandRunner {
public:
    // Keeps a reference to the app, which therefore has to outlive the runner.
    explicit StampingRunner(kvw::WriterApp& app)
        : app_(app)
    {
    }
    kvw::CommandResult Run(const kvw::CommandRow& command) override
    {
        // The command runs unchanged and its outcome is passed on; only the serial number, the
        // same 17 each time, is added.
        return { .outcome = app_.Run(command), .serial = 17 };
    }

private:
    kvw::WriterApp& app_;
};

// Every part of every tile inside its tile and clear of the others, every tile inside the window
// and clear of the others.
void ExpectNoOverlap(ProductionWindow& window)
{
    // Lets a resize that has just been made reach the layout before positions are read.
    QCoreApplication::processEvents();
    const QString size = QStringLiteral("at %1 x %2").arg(window.width()).arg(window.height());
    for (size_t i = 0; i < window.tileCount(); ++i) {
        WriterTile& tile = window.tile(i);
        QVERIFY2(window.rect().contains(tile.geometry()), qPrintable(size));
        // Starting at i + 1 compares each pair once and no tile with itself; four tiles give six
        // pairs.
        for (size_t j = i + 1; j < window.tileCount(); ++j)
            QVERIFY2(!tile.geometry().intersects(window.tile(j).geometry()), qPrintable(size));
        // Direct children only, because a widget's geometry is relative to its parent. Deeper ones
        // would be measured from another origin, and they lie within their parents anyway.
        QList<QWidget*> parts = tile.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (qsizetype a = 0; a < parts.size(); ++a) {
            QVERIFY2(tile.rect().contains(parts[a]->geometry()), qPrintable(size));
            for (qsizetype b = a + 1; b < parts.size(); ++b)
                QVERIFY2(!parts[a]->geometry().intersects(parts[b]->geometry()), qPrintable(size));
        }
    }
}

} // namespace

// Each slot builds a line and a window of its own. The window is declared after the line, so it is
// gone before the document it works on.
class ProductionWindowTest : public QObject {
    Q_OBJECT

private slots:
    void statesWhatEveryWriterRuns()
    {
        LineFixture line;
        ProductionWindow window(
            *line.document, [] { return false; }, {}, nullptr);
        QString plan = window.planText();
        for (const char* part : { "KV16A08", "image.bin", "16384 bytes", "configuration 0",
                 "auto run: Erase, Blank Check, Program + Boot, Verify Sum" })
            QVERIFY2(plan.contains(QLatin1String(part)), qPrintable(plan));
        // A range that runs backwards is refused as a whole and leaves no tiles behind.
        QVERIFY(!window.UsePortText(QStringLiteral("3-1")));
        QCOMPARE(window.tileCount(), size_t { 0 });
    }

    void startAllOnOneKeyAndAnUnpluggedWriterFailsWithItsReason()
    {
        LineFixture line;
        ProductionWindow window(
            *line.document, [] { return false; }, {}, nullptr);
        window.resize(900, 420);
        window.show();
        window.activateWindow();
        // The key press below is meant for the window, so it has to be active first.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(window.UsePortText(QStringLiteral("1-3")));
        QCOMPARE(window.tileCount(), size_t { 3 });
        QCOMPARE(window.tile(0).stateText(), QStringLiteral("IDLE"));

        QTest::keyClick(&window, Qt::Key_F5);
        // Read without handling events in between, so starting has to change the tile at once and
        // not only when the Writer first reports.
        QCOMPARE(window.tile(0).stateText(), QStringLiteral("RUNNING"));
        WaitForTheWriters(window);

        QCOMPARE(window.tile(0).stateText(), QStringLiteral("PASS"));
        QCOMPARE(window.tile(2).stateText(), QStringLiteral("PASS"));
        QCOMPARE(window.tile(1).stateText(), QStringLiteral("FAIL"));
        QVERIFY2(window.tile(1).reasonText().contains(
                     QLatin1String("auto, Program =>FAIL: the port is not open or its device has gone")),
            qPrintable(window.tile(1).reasonText()));
        QVERIFY(window.tile(0).reasonText().isEmpty());
        QVERIFY(line.Logged("COM1: Program =>PASS"));
        QVERIFY(line.Logged("COM3: Program =>PASS"));
        QVERIFY(line.Logged("COM2: Program =>FAIL"));
        // Memory is read from the simulator itself: offset 100 must hold 1300 & 0xFF, which is 20,
        // so the pass does not rest on the tile alone.
        QCOMPARE(line.writers[0]->Memory().at(100), static_cast<uint8_t>((100 * 13) & 0xFF));

        QDir().mkpath(KVW_SCREENSHOT_DIR);
        QVERIFY(window.grab().save(KVW_SCREENSHOT_DIR "/production.png"));

        // Plugged back in, the failed Writer starts again when its tile is pressed.
        line.Plug(2, {});
        QTest::mouseClick(&window.tile(1), Qt::LeftButton);
        WaitForTheWriters(window);
        QCOMPARE(window.tile(1).stateText(), QStringLiteral("PASS"));
        QCOMPARE(window.tile(0).stateText(), QStringLiteral("PASS"));
    }

    // A window of its own, wide enough for four tiles as it opens; each tile tells the step, the
    // Writer's version and the chip's serial number while it runs, and the summary the run.
    void fourTilesFitAtTheDefaultSizeAndTellTheRun()
    {
        LineFixture line;
        line.Plug(4, {});
        // The second callback returns a factory, which makes one StampingRunner for each Writer's
        // app. That is where the serial number on the tiles comes from.
        ProductionWindow window(
            *line.document, [] { return false; },
            [] { return [](kvw::WriterApp& app) { return std::make_unique<StampingRunner>(app); }; }, nullptr);
        QCOMPARE(window.windowFlags() & Qt::WindowType_Mask, Qt::Window);
        QCOMPARE(window.summaryText(), QString("No run yet."));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Without a transient parent the window system does not tie this window to another one.
        QVERIFY(window.windowHandle()->transientParent() == nullptr);
        const QSize opened = window.size();
        QVERIFY(window.UsePortText(QStringLiteral("1-4")));
        // Adding the tiles must not make the window grow; they have to fit the size it opened
        // with.
        QCOMPARE(window.size(), opened);
        ExpectNoOverlap(window);

        window.StartAll();
        // The wait also ends when no Writer is running any more, so a version that never appears
        // fails at the checks below instead of using up the time limit.
        QTRY_VERIFY_WITH_TIMEOUT(
            window.tile(0).firmwareText() == "KVW7310  Firmware Version : 3.7" || !window.AnyRunning(), kRunTimeoutMs);
        QVERIFY(window.summaryText().startsWith("This run: 4 Writers"));
        WaitForTheWriters(window);

        QCOMPARE(window.tile(0).firmwareText(), QString("KVW7310  Firmware Version : 3.7"));
        QCOMPARE(window.tile(3).serialText(), QString("Serial number 17"));
        // After the run the tile keeps the last step it went through.
        QCOMPARE(window.tile(0).stepText(), QString("Verify"));
        QCOMPARE(window.tile(1).stateText(), QString("FAIL"));
        QVERIFY(window.tile(1).reasonText().contains("Program =>FAIL"));
        QVERIFY2(window.summaryText().startsWith("Last run, ended "), qPrintable(window.summaryText()));
        // Only COM2 fails, so the yield is 3 / (3 + 1), which is 75.0 %.
        QVERIFY2(window.summaryText().contains("4 Writers | chips: 3 passed, 1 failed, 0 cancelled | yield 75.0 %"),
            qPrintable(window.summaryText()));
        QCOMPARE(window.size(), opened);
        ExpectNoOverlap(window);
        kvw::test::SaveScreenshot(window, "production-four-tiles-one-fail");

        window.hide(); // reopened, the tiles are the last run's, and said to be
        window.show();
        QVERIFY(window.summaryText().startsWith("Last run, ended "));

        // Tries the smallest hint, a request for very little room, a wide window and a tall one,
        // since the tiles may be arranged differently at each.
        for (QSize size : { window.minimumSizeHint(), QSize(300, 200), QSize(1600, 1000), QSize(640, 900) }) {
            window.resize(size);
            ExpectNoOverlap(window);
        }
    }

    void waitsForTheMainWindowAndFindsTheWritersBesideTheWindow()
    {
        LineFixture line;
        // Captured by reference, so the test can set the main window free later without building a
        // new window.
        bool mainWindowBusy = true;
        ProductionWindow window(
            *line.document, [&mainWindowBusy] { return mainWindowBusy; }, {}, nullptr);
        // While the main window is busy a search for Writers is refused. Naming the ports still
        // works, but starting them below does nothing.
        QVERIFY(!window.UsePortText(QStringLiteral("all")));
        QVERIFY(window.UsePortText(QStringLiteral("1,3")));
        window.StartAll();
        QVERIFY(!window.AnyRunning());
        QCOMPARE(window.tile(0).stateText(), QStringLiteral("IDLE"));

        mainWindowBusy = false;
        QVERIFY(window.UsePortText(QStringLiteral("all")));
        // The search goes on after the call has returned and makes the window busy, so the tiles
        // can only be counted once it has ended.
        QVERIFY(window.IsBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!window.IsBusy(), kRunTimeoutMs);
        // COM2 is found as well: its line closes only after 3000 bytes, more than the search uses.
        QCOMPARE(window.tileCount(), size_t { 3 });
    }

    void stopAllEndsEveryRunningWriter()
    {
        LineFixture line;
        ProductionWindow window(
            *line.document, [] { return false; }, {}, nullptr);
        // Ports 1 and 3 have no faults, so a failure here can only come from the stop.
        QVERIFY(window.UsePortText(QStringLiteral("1,3")));
        window.StartAll();
        QVERIFY(window.AnyRunning());
        window.StopAll();
        WaitForTheWriters(window);
        for (size_t i = 0; i < window.tileCount(); ++i) {
            QCOMPARE(window.tile(i).stateText(), QStringLiteral("FAIL"));
            // Where the stop catches a Writer decides which of the two words its reason uses.
            QVERIFY2(window.tile(i).reasonText().contains(QLatin1String("stopped"))
                    || window.tile(i).reasonText().contains(QLatin1String("cancelled")),
                qPrintable(window.tile(i).reasonText()));
        }
    }

    // Start all while the Writers run, after the main window's auto run set changed: the running
    // Writers keep what they started with, and the window says so until they are idle.
    void startAllWhileRunningChangesNothingUnderTheWriters()
    {
        LineFixture line;
        kvw::test::RunGate gate;
        int runs = 0;
        // The runners wait at the gate, so the document can be changed while both runs are certain
        // to be under way.
        ProductionWindow window(
            *line.document, [] { return false; }, [&] { return gate.Holding(runs); }, nullptr);
        QVERIFY(window.UsePortText(QStringLiteral("1,3")));
        window.StartAll();
        gate.WaitForHeld(2);
        // Leaves only the erase selected. If the plan still names Verify Sum after this, it is the
        // one held since the start.
        kvw::ApplyAutoSelection(*line.document, true, 1);
        window.StartAll();
        window.Refresh();
        QVERIFY2(window.planText().contains(QLatin1String("held at Start"))
                && window.planText().contains(QLatin1String("Verify Sum")),
            qPrintable(window.planText()));
        gate.Open();
        WaitForTheWriters(window);
        // The second StartAll added no run to the two that were held.
        QCOMPARE(runs, 2);
        QVERIFY(line.Logged("COM1: Program =>PASS")); // the auto run they started with
        // Once the Writers are idle the plan follows the document again, where the verify is no
        // longer selected.
        QVERIFY2(!window.planText().contains(QLatin1String("Verify Sum")), qPrintable(window.planText()));
    }

    // Closing the window while every Writer waits for a serial number the server never gives.
    void closeWhileTheServerIsSilentEndsEveryWriterAtOnce()
    {
        LineFixture line;
        SilentStore store;
        kvw::SystemClock clock;
        // Reads as address 8, width 4, little-endian and start 1. Were the text refused, std::get
        // would throw and the test would end here.
        auto serial = std::get<kvw::production::SerialSetting>(kvw::production::ParseSerialSetting("0x8:4:le:1"));
        // The runners use the store, the clock and the setting by reference, so these are declared
        // before the window and outlive it.
        ProductionWindow window(
            *line.document, [] { return false; },
            [&]() -> kvw::CommandRunnerFactory {
                return [&](kvw::WriterApp& app) {
                    return std::make_unique<kvw::production::RecordedCommandRunner>(
                        app, store, clock, "line-2", serial);
                };
            },
            nullptr);
        QVERIFY(window.UsePortText(QStringLiteral("1,3")));
        window.show();
        window.StartAll();
        // Closing before both Writers are waiting in the store would test something else, so the
        // test waits for the count to reach two.
        QTRY_COMPARE_WITH_TIMEOUT(store.Waiting(), 2, kRunTimeoutMs);
        window.close(); // the window's Close, as Escape and the title bar's button
        // Checked without any wait after the close, so closing has to release the store and see
        // the Writers end by itself.
        QVERIFY(!window.AnyRunning());
        QVERIFY(!window.isVisible());
        window.Refresh();
        // "stopped" stands in the store's text for a release but not in the one for a minute
        // without an answer, so a Writer that had merely run out of time would fail here.
        for (size_t i = 0; i < window.tileCount(); ++i)
            QVERIFY2(window.tile(i).reasonText().contains(QLatin1String("stopped")),
                qPrintable(window.tile(i).reasonText()));
    }
};

QTEST_MAIN(ProductionWindowTest)
#include "ProductionWindowTest.moc"
