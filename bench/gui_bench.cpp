// The desktop program's speed and size: start-up to the first painted window (without the
// handshake), one log line appended and painted at 100,000 lines, and the resident memory after
// start-up. Targets: under 300 ms, under 2 ms, under 80 MB.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "document/SysDoc.h"
#include "platform/GuardedMain.h"
#include "platform/Prompts.h"
#include "ui/CMainFrame.h"
#include "ui/DesktopApp.h"
#include "ui/PortSource.h"
#include "ui/TextView.h"

namespace fs = std::filesystem;

namespace {

// Set once in Main, before any benchmark runs. The QApplication is built a single time per
// process, so its cost cannot be part of a repeated start-up and is reported beside it as a
// counter.
double qtStartMs = 0;

// Answers at once and shows nothing, so no benchmark stops at a dialog.
class SilentPrompts final : public kvw::Prompts {
public:
    void Show(const kvw::Message&) override { }
    bool Confirm(const kvw::Message&) override { return true; }
};

// Gives an empty list, not nullopt, so the figures do not depend on the serial ports of the
// machine.
class NoPorts final : public kvw::ui::PortSource {
public:
    std::optional<std::vector<kvw::ui::PortRecord>> ListPorts() override { return std::vector<kvw::ui::PortRecord> {}; }
};

// A program folder with the sample catalogue of the benchmark's own folder.
class ProgramFolder {
public:
    ProgramFolder()
    {
        // mkdtemp writes the final name over the X characters, so the pattern has to be a string
        // of its own that can be changed.
        std::string pattern = (fs::temp_directory_path() / "kvw7310-bench-XXXXXX").string();
        path_ = std::string(mkdtemp(pattern.data())) + "/";
        fs::path own = fs::read_symlink("/proc/self/exe").parent_path();
        for (const auto& entry : fs::directory_iterator(own))
            if (entry.path().extension() == ".sav" || entry.path().extension() == ".inf")
                fs::copy_file(entry.path(), path_ + entry.path().filename().string());
    }
    ~ProgramFolder() { fs::remove_all(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Counts the paints of one widget.
class PaintWatch final : public QObject {
public:
    // Once set it stays set, whatever events follow.
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        painted = painted || event->type() == QEvent::Paint;
        // The base class returns false, so the event goes on to the widget and the paint really
        // takes place.
        return QObject::eventFilter(watched, event);
    }
};

// Reads the status file key by key. The value is in kilobytes, so 81,920 gives 80; without a VmRSS
// line the result is 0.
double ResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes / 1024.0;
        }
        // Drops the rest of the line, so that the next read starts at a key and not at a value.
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

// Start-up up to the first paint of the log pane, the last part of the window to be drawn.
double StartUpMs(
    const std::string& folder, SilentPrompts& prompts, NoPorts& ports, std::unique_ptr<kvw::ui::DesktopApp>& app)
{
    QElapsedTimer timer;
    timer.start();
    // The application is handed back through the reference, so the caller decides when it is
    // destroyed. The callers declare it after the folder, prompts and ports, which therefore
    // outlive it.
    app = std::make_unique<kvw::ui::DesktopApp>(
        kvw::ProgramFolders::Single(kvw::FolderMode::Chosen, folder), prompts, ports);
    app->OpenWindow();
    PaintWatch watch;
    // A Qt scroll area paints its contents on the viewport, so the filter has to sit there and not
    // on the view itself.
    app->frame().textView().viewport()->installEventFilter(&watch);
    // The flag is looked at only after processEvents returns, so the time includes the paint
    // itself and not just its request.
    while (!watch.painted)
        QCoreApplication::processEvents();
    double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    app->frame().textView().viewport()->removeEventFilter(&watch);
    return elapsed;
}

void BM_ResidentMemoryAfterStartup(benchmark::State& state)
{
    ProgramFolder folder;
    SilentPrompts prompts;
    NoPorts ports;
    std::unique_ptr<kvw::ui::DesktopApp> app;
    StartUpMs(folder.path(), prompts, ports, app);
    for (auto _ : state)
        benchmark::DoNotOptimize(ResidentMegabytes());
    state.counters["rss_MB"] = ResidentMegabytes();
    state.SetLabel("target < 80 MB");
}
// The result is the rss_MB counter, not the time, so one iteration is enough.
BENCHMARK(BM_ResidentMemoryAfterStartup)->Iterations(1);

void BM_StartupToFirstPaint(benchmark::State& state)
{
    double slowest = 0;
    for (auto _ : state) {
        // Making and removing the folder are kept out of the timed part; the reported time is the
        // one set by hand below, in seconds.
        state.PauseTiming();
        auto folder = std::make_unique<ProgramFolder>();
        SilentPrompts prompts;
        NoPorts ports;
        std::unique_ptr<kvw::ui::DesktopApp> app;
        state.ResumeTiming();
        double ms = StartUpMs(folder->path(), prompts, ports, app);
        state.SetIterationTime(ms / 1000.0);
        // The benchmark reports a mean over the iterations, so the worst start is kept separately.
        slowest = std::max(slowest, ms);
        state.PauseTiming();
        // The application goes first, while its folder still exists.
        app.reset();
        folder.reset();
        state.ResumeTiming();
    }
    state.counters["qt_start_ms"] = qtStartMs;
    state.counters["slowest_ms"] = slowest;
    state.SetLabel("target < 300 ms with qt_start_ms");
}
BENCHMARK(BM_StartupToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_AppendAndPaintAt100kLines(benchmark::State& state)
{
    ProgramFolder folder;
    SilentPrompts prompts;
    NoPorts ports;
    std::unique_ptr<kvw::ui::DesktopApp> app;
    StartUpMs(folder.path(), prompts, ports, app);
    kvw::SysDoc& document = app->document();
    std::vector<kvw::TextSegment> lines;
    for (int i = 0; i < 100000; ++i)
        lines.emplace_back(i % 2 ? "Chip Erase =>PASS" : "ERASE...");
    // The 100,000 lines go in as one batch before the timed loop. Each iteration then adds one
    // more, so the log only grows from there.
    document.log.Add(std::move(lines));
    for (auto _ : state)
        document.log.Add("Program =>PASS"); // appends, repaints both panes at once
    state.SetLabel("target < 2 ms");
}
BENCHMARK(BM_AppendAndPaintAt100kLines)->Unit(benchmark::kMillisecond);

// The offscreen platform warns about every window feature it lacks; the figures matter here.
void DropQtChatter(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type >= QtCriticalMsg)
        fprintf(stderr, "%s\n", qPrintable(text));
}

int Main(int argc, char** argv)
{
    // Has to come before the QApplication, whose constructor loads the platform and can already
    // give warnings.
    qInstallMessageHandler(DropQtChatter);
    // Without a display the offscreen platform is used; the final 0 leaves a platform that the
    // caller has already set.
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QElapsedTimer timer;
    timer.start();
    // QApplication takes its own options out of argc and argv, so the benchmark library afterwards
    // sees only what is left.
    QApplication application(argc, argv);
    qtStartMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return kvw::GuardedMain("gui_bench", [&] { return Main(argc, argv); });
}
