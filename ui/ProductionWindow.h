#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QTime>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "gang/CommandRunner.h"
#include "gang/GangPlan.h"
#include "gang/StationEvents.h"
#include "gang/StationPort.h"
#include "job/JobCheck.h"
#include "platform/SystemClock.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kvw {
class GangRunner;
class SysDoc;
} // namespace kvw

namespace kvw::ui {

class WriterTile;

// Tools > Production...: one tile per Writer, every one running the main window's chip, buffer,
// configuration and auto-run set, each on its own thread. Start all, start one by pressing its
// tile, stop all. The Writers' log lines go to the main window's log behind their ports.
// Each run records its chips through the recording the window is given when it starts. A window
// of its own beside the main window, it opens wide enough for four tiles and says below them how
// the run goes, or how the last one went.
// In operator mode the window runs a production job: the job's plan as it was loaded, the job
// checked again before every start, and nothing offered but Start all, Start one (a tile), Stop
// and Close Job.
class ProductionWindow final : public QDialog, public StationEvents {
    Q_OBJECT

public:
    // Nothing starts while mainWindowBusy says the main window's worker runs a command: the
    // document's log and the ports are its until it ends.
    // recording, asked before every start, gives what the Writers run their commands through
    // (empty: as they are).
    ProductionWindow(SysDoc& document, std::function<bool()> mainWindowBusy,
        std::function<CommandRunnerFactory()> recording, QWidget* parent);
    ~ProductionWindow() override;

    // The Writers to run, one tile each; false while a Writer runs or when the document cannot
    // give them an image.
    bool UsePorts(const std::vector<StationPort>& ports);

    // The ports as --port names them ("1,3,5-8", device paths); for "all" the Writers that answer,
    // found beside the window. false when the text names none or the ports are not free to use.
    bool UsePortText(const QString& text);

    void StartAll();
    void StartOne(size_t tile);
    void StopAll();

    // Operator mode for the job, already loaded into the document; false while the window is
    // busy or when the document cannot give the job's image.
    bool RunJob(const job::CheckedJob& job);
    // Back to the main window's settings, once every Writer is idle; tells jobClosed.
    void CloseJob();
    // The job of operator mode, or none.
    const job::CheckedJob* job() const { return job_ ? &*job_ : nullptr; }
    QString jobHeaderText() const;
    // Why the last start was refused, or empty.
    QString refusalText() const;

    // Redraws the statement of what runs and every tile; the window's timer does this often.
    void Refresh();

    size_t tileCount() const { return tiles_.size(); }
    WriterTile& tile(size_t index) const { return *tiles_[index]; }
    QString planText() const;
    QString summaryText() const;
    bool AnyRunning() const;
    // A Writer runs or the ports are being probed: the ports are the window's.
    bool IsBusy() const;

    void OnLogLine(size_t station, const TextSegment& line) override;
    void OnMessage(size_t station, const std::string& text) override;
    void OnFinished(size_t, const StationResult&) override { }

signals:
    void jobClosed();

protected:
    void reject() override;

private:
    bool FindWriters();
    // The plan of the document's settings as they stand, recorded as the window is told.
    std::optional<GangPlan> CurrentPlan() const;
    bool RefreshPlan();
    void RebuildTiles();
    void ShowSummary();
    QSize SizeForFourTiles() const;
    // Before a start in operator mode: whether the job still holds; the window says why not.
    bool JobStillHolds();
    void ShowMode();

    SysDoc& document_;
    std::function<bool()> mainWindowBusy_;
    std::function<CommandRunnerFactory()> recording_;
    SystemClock clock_;
    std::unique_ptr<GangRunner> runner_;
    QLabel* plan_;
    QLabel* jobHeader_;
    QWidget* portsRow_;
    QLineEdit* ports_;
    QPushButton* closeJob_;
    QLabel* refusal_;
    QGridLayout* grid_;
    QLabel* summary_;
    QLabel* noWriters_;
    QElapsedTimer runClock_; // since the Writers last started
    uint64_t runMs_ = 0;
    bool wasRunning_ = false;
    QTime lastEnded_;
    std::vector<WriterTile*> tiles_;
    QTimer refresh_;
    bool probing_ = false;
    std::thread probe_;
    std::optional<job::CheckedJob> job_;
    std::optional<GangPlan> jobPlan_; // the job's, made when it was loaded
};

} // namespace kvw::ui
