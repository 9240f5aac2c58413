/*
 * Runs the same plan on several Writers at once: a plan and a list of ports go into a GangRunner,
 * and each of its stations gets a tile in the grid. Ports come from typed text or from a probe
 * thread, and both ways end in UsePorts, which renews runner and tiles together so that tile i
 * shows station i. A start needs an idle main window and an unchanged job, and takes a fresh plan
 * only while no Writer runs. A timer polls the runner and redraws the window. job_ and jobPlan_
 * are set and cleared together and decide between operator mode and the main window's settings.
 */
#include "ui/ProductionWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "document/SysDoc.h"
#include "document/TextSegment.h"
#include "gang/GangRunner.h"
#include "gang/PortList.h"
#include "gang/RunSummary.h"
#include "gang/WriterProbe.h"
#include "job/StationCheck.h"
#include "ui/AnsiText.h"
#include "ui/JobOpening.h"
#include "ui/WriterTile.h"

namespace kvw::ui {

namespace {

// Used for both the grid's wrap and the opening width, which therefore stay in step.
constexpr int kTilesPerRow = 4;
// The end of a run is noticed by this poll, so the shown run time can be about a tenth of a second
// long.
constexpr int kRefreshMs = 100;

// The list holds a pointer to the row CommandDoing refers to, not a copy of it.
std::vector<const CommandRow*> AutoRunOnly()
{
    return { &CommandDoing(CommandAction::Auto) };
}

// The choices stand one to a line. Trimming comes first so that a final newline leaves no comma
// behind: "A\nB\n" becomes "A, B".
QString AutoRunSet(const RecordItems& settings)
{
    QString set = FromAnsi(settings.autoContent).trimmed();
    set.replace(QLatin1Char('\n'), QStringLiteral(", "));
    return set.isEmpty() ? QStringLiteral("nothing chosen") : set;
}

} // namespace

// mainWindowBusy is called unchecked and must hold a function; recording may be empty, which
// CurrentPlan tests for.
ProductionWindow::ProductionWindow(SysDoc& document, std::function<bool()> mainWindowBusy,
    std::function<CommandRunnerFactory()> recording, QWidget* parent)
    : QDialog(parent)
    , document_(document)
    , mainWindowBusy_(std::move(mainWindowBusy))
    , recording_(std::move(recording))
    , plan_(new QLabel(this))
    , jobHeader_(new QLabel(this))
    , portsRow_(new QWidget(this))
    , ports_(new QLineEdit(portsRow_))
    , closeJob_(new QPushButton(QStringLiteral("Close Job"), this))
    , refusal_(new QLabel(this))
    , grid_(new QGridLayout)
    , summary_(new QLabel(this))
    , noWriters_(new QLabel(this))
{
    // A top-level window of its own: it minimises alone and may stand beside the main log.
    setWindowFlags(Qt::Window);
    setWindowTitle(QStringLiteral("Production"));
    noWriters_->setWordWrap(true);
    noWriters_->setAlignment(Qt::AlignCenter);
    summary_->setObjectName(QStringLiteral("summary"));
    plan_->setWordWrap(true);
    jobHeader_->setObjectName(QStringLiteral("jobHeader"));
    jobHeader_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont headerFont = jobHeader_->font();
    headerFont.setPointSizeF(headerFont.pointSizeF() * 1.25);
    jobHeader_->setFont(headerFont);
    refusal_->setObjectName(QStringLiteral("refusal"));
    refusal_->setWordWrap(true);
    refusal_->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    closeJob_->setObjectName(QStringLiteral("closeJob"));
    ports_->setPlaceholderText(QStringLiteral("1,3,5-8  or  /dev/ttyUSB0,/dev/ttyUSB1  or  all"));
    auto* use = new QPushButton(QStringLiteral("Use ports"), portsRow_);
    auto* find = new QPushButton(QStringLiteral("Find Writers"), portsRow_);
    auto* startAll = new QPushButton(QStringLiteral("Start all (F5)"), this);
    auto* stopAll = new QPushButton(QStringLiteral("Stop all (F6)"), this);
    // One key each, wherever the focus is in the window.
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &ProductionWindow::StartAll);
    connect(new QShortcut(QKeySequence(Qt::Key_F6), this), &QShortcut::activated, this, &ProductionWindow::StopAll);

    auto* portsRow = new QHBoxLayout(portsRow_);
    portsRow->setContentsMargins(0, 0, 0, 0);
    portsRow->addWidget(new QLabel(QStringLiteral("Ports:"), portsRow_));
    portsRow->addWidget(ports_, 1);
    portsRow->addWidget(use);
    portsRow->addWidget(find);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(startAll);
    buttons->addWidget(stopAll);
    buttons->addWidget(closeJob_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(jobHeader_);
    layout->addWidget(plan_);
    layout->addWidget(portsRow_);
    layout->addWidget(noWriters_, 1);
    layout->addLayout(grid_, 1);
    layout->addWidget(summary_);
    layout->addWidget(refusal_);
    layout->addLayout(buttons);

    connect(use, &QPushButton::clicked, this, [this] { UsePortText(ports_->text()); });
    connect(ports_, &QLineEdit::returnPressed, this, [this] { UsePortText(ports_->text()); });
    // Takes the same way as typing "all", so the field's own text is left alone and not used.
    connect(find, &QPushButton::clicked, this, [this] { UsePortText(QStringLiteral("all")); });
    connect(startAll, &QPushButton::clicked, this, &ProductionWindow::StartAll);
    connect(stopAll, &QPushButton::clicked, this, &ProductionWindow::StopAll);
    connect(closeJob_, &QPushButton::clicked, this, &ProductionWindow::CloseJob);
    connect(&refresh_, &QTimer::timeout, this, &ProductionWindow::Refresh);
    refresh_.start(kRefreshMs);
    // The mode and the first Refresh decide which labels are hidden, and a layout leaves hidden
    // widgets out of its size hint. Both must therefore come before the size is worked out.
    ShowMode();
    Refresh();
    resize(SizeForFourTiles());
}

// Measures a sample tile that is never shown, as the grid is still empty when the constructor
// asks. With tiles 200 wide, a spacing of 6 and margins of 9 each side, the width is 18 + 4 * 200
// + 3 * 6 = 836, or more if the other rows need it. A negative spacing counts as 0.
QSize ProductionWindow::SizeForFourTiles() const
{
    const WriterTile sample;
    const QSize tile = sample.sizeHint().expandedTo(sample.minimumSize());
    const QSize rest = layout()->sizeHint();
    const QMargins margins = layout()->contentsMargins();
    const int spacing = std::max(grid_->horizontalSpacing(), 0);
    return { std::max(rest.width(),
                 margins.left() + margins.right() + kTilesPerRow * tile.width() + (kTilesPerRow - 1) * spacing),
        rest.height() + tile.height() };
}

ProductionWindow::~ProductionWindow()
{
    // The probe thread uses document_, clock_ and this window, so it has to end first; destroying
    // a std::thread that is still joinable would also terminate the program. A result it has
    // posted but that was not yet delivered is dropped with the window.
    if (probe_.joinable())
        probe_.join();
    runner_.reset(); // stops and waits for every Writer before the tiles go
}

bool ProductionWindow::UsePorts(const std::vector<StationPort>& ports)
{
    if (AnyRunning())
        return false;
    // The plan is made before anything is replaced, so a failure leaves the present runner and
    // tiles as they were.
    std::optional<GangPlan> plan = CurrentPlan();
    if (!plan)
        return false;
    runner_ = std::make_unique<GangRunner>(std::move(*plan), ports, clock_, *this);
    // Must follow at once: Refresh uses the tile's index to ask the runner for its station.
    RebuildTiles();
    return true;
}

// For "all", true means only that the search has begun; the tiles appear later. For listed ports
// they are there on return.
bool ProductionWindow::UsePortText(const QString& text)
{
    std::optional<PortList> list = ParsePortList(ToAnsi(text.trimmed()));
    if (!list)
        return false;
    return list->all ? FindWriters() : UsePorts(list->ports);
}

// The handshakes run beside the window, which keeps answering; the Writers found become tiles.
bool ProductionWindow::FindWriters()
{
    if (probing_ || AnyRunning() || mainWindowBusy_())
        return false;
    // An earlier probe that has delivered its result is still joinable, and assigning a new thread
    // over it would terminate the program.
    if (probe_.joinable())
        probe_.join();
    probing_ = true;
    probe_ = std::thread([this] {
        std::vector<StationPort> found = ProbeWriters(document_.folders, clock_).found;
        // Called from the probe thread, this queues the lambda to the window's thread, so
        // probing_, the runner and the tiles change only there. The list is captured by copy
        // because the thread's own ends with it.
        QMetaObject::invokeMethod(this, [this, found] {
            // Cleared first, because the Refresh within UsePorts enables Close Job by IsBusy.
            probing_ = false;
            UsePorts(found);
        });
    });
    return true;
}

// While Writers run, the idle ones join them on the plan the running ones have. A job without
// Writers has no ports to type: Start all looks for them.
void ProductionWindow::StartAll()
{
    // The search ends in tiles, not in a run, so Start all has to be pressed again once they are
    // there.
    if (job_ && tiles_.empty()) {
        (void)FindWriters();
        return;
    }
    // The order matters: the job's files are checked only when the main window is idle, and
    // RefreshPlan comes last, so that a refused start asks for no recording. It is skipped while a
    // Writer runs, since the runner's plan is then in use.
    if (!runner_ || mainWindowBusy_() || !JobStillHolds() || (!AnyRunning() && !RefreshPlan()))
        return;
    runner_->StartAll();
    Refresh();
}

// Takes the same conditions as StartAll, for one station. An index beyond the runner's stations is
// ignored.
void ProductionWindow::StartOne(size_t tile)
{
    if (!runner_ || tile >= runner_->size() || mainWindowBusy_() || !JobStillHolds())
        return;
    if (!AnyRunning() && !RefreshPlan())
        return;
    runner_->StartOne(tile);
    Refresh();
}

// Waiting for the Writers to become idle is a separate step, which reject takes.
void ProductionWindow::StopAll()
{
    if (runner_)
        runner_->StopAll();
}

bool ProductionWindow::RunJob(const job::CheckedJob& job)
{
    if (IsBusy())
        return false;
    // Taken now, while the document holds the job, and kept in jobPlan_. If it fails, the window
    // stays in its former mode. Tiles already there stay too; their runner gets the job's plan
    // through RefreshPlan at the next start.
    std::optional<GangPlan> plan = PlanFromDocument(document_, AutoRunOnly());
    if (!plan)
        return false;
    job_ = job;
    jobPlan_ = std::move(plan);
    ShowMode();
    return true;
}

void ProductionWindow::CloseJob()
{
    if (!job_ || IsBusy())
        return;
    // With jobPlan_ gone, the next idle start reads the document's settings again. The signal
    // comes last, so that a listener already finds job() null.
    job_.reset();
    jobPlan_.reset();
    ShowMode();
    emit jobClosed();
}

// A file changed since the job was opened stops every start until it is put back.
bool ProductionWindow::JobStillHolds()
{
    // Without a job there is nothing to check: the result is true, and the refusal label is
    // emptied and hidden. A refusal stays on show until the next check or change of mode.
    std::optional<std::string> why = job_ ? WhyJobNoLongerHolds(*job_, document_.folders) : std::nullopt;
    refusal_->setText(why ? QStringLiteral("Not started: ") + QString::fromStdString(*why) : QString());
    refusal_->setVisible(why.has_value());
    return !why;
}

// Sets everything that differs between the two modes from job_ alone, so it has to be called after
// each change of job_. The tiles are left alone.
void ProductionWindow::ShowMode()
{
    const bool operating = job_.has_value();
    setWindowTitle(operating ? QStringLiteral("Production: job %1").arg(QString::fromStdString(job_->job.name))
                             : QStringLiteral("Production"));
    plan_->setVisible(!operating);
    portsRow_->setVisible(!operating);
    jobHeader_->setVisible(operating);
    closeJob_->setVisible(operating);
    noWriters_->setText(operating
            ? QStringLiteral("No Writers found: plug them in and press Start all to look for them.")
            : QStringLiteral("No Writers yet: type their ports above and press Use ports, or press Find Writers."));
    refusal_->clear();
    refusal_->hide();
    jobHeader_->clear();
    if (!operating)
        return;
    const job::JobFile& file = job_->job;
    // One arg call with all the strings fills the places in a single pass, so a "%2" within a
    // job's name is not taken for a place. Twelve of the digest's 64 hex digits are shown.
    jobHeader_->setText(
        QStringLiteral("Job: %1\nChip: %2\nImage: %3 (SHA-256 %4)\nSignature: %5")
            .arg(QString::fromStdString(file.name), QString::fromStdString(file.chip),
                QString::fromStdString(file.image), QString::fromStdString(file.imageSha256.substr(0, 12)),
                QString::fromStdString(job::SignatureSummary(job_->signature))));
}

QString ProductionWindow::jobHeaderText() const
{
    return jobHeader_->text();
}

QString ProductionWindow::refusalText() const
{
    return refusal_->text();
}

bool ProductionWindow::AnyRunning() const
{
    return runner_ && runner_->AnyRunning();
}

bool ProductionWindow::IsBusy() const
{
    return probing_ || AnyRunning();
}

// The main window's settings may have changed since the last run; the Writers must be idle. A
// job's plan stays as the job loaded it, whatever the main window reads into its buffer since.
std::optional<GangPlan> ProductionWindow::CurrentPlan() const
{
    // A copy of jobPlan_, so the command runner set below does not alter the kept plan.
    std::optional<GangPlan> plan = jobPlan_ ? jobPlan_ : PlanFromDocument(document_, AutoRunOnly());
    // The recording is the main window's worker's while it runs; every start asks again.
    if (plan && recording_ && !mainWindowBusy_())
        plan->commandRunner = recording_();
    return plan;
}

// Needs a runner, which both callers have checked. A false from here, whether for want of a plan
// or from SetPlan, cancels the start.
bool ProductionWindow::RefreshPlan()
{
    std::optional<GangPlan> plan = CurrentPlan();
    if (!plan)
        return false;
    return runner_->SetPlan(std::move(*plan));
}

QString ProductionWindow::planText() const
{
    return plan_->text();
}

// While Writers run they keep the plan they started with, whatever the main window changes.
void ProductionWindow::Refresh()
{
    const bool running = AnyRunning();
    const RecordItems& settings = running ? runner_->plan().settings : *document_.settings;
    // The sum is written in base 16: 6699 shows as 0x1a2b.
    QString text = QStringLiteral("%1: chip %2; buffer %3 (%4 bytes, sum 0x%5); configuration %6; auto run: %7.")
                       .arg(running ? QStringLiteral("The Writers run what the main window held at Start")
                                    : QStringLiteral("Every Writer runs what the main window holds"),
                           FromAnsi(settings.deviceName), FromAnsi(settings.filePath))
                       .arg(settings.bufferSize)
                       .arg(settings.bufferSum, 0, 16)
                       .arg(settings.deviceFuseSize)
                       .arg(AutoRunSet(settings));
    if (running)
        text += QStringLiteral(" Changes in the main window apply once every Writer is idle.");
    plan_->setText(text);
    closeJob_->setEnabled(!IsBusy());
    // Without a runner there are no tiles, so the loop never reaches a null runner_.
    for (size_t i = 0; i < tiles_.size(); ++i)
        tiles_[i]->ShowStation(runner_->station(i));
    ShowSummary();
}

QString ProductionWindow::summaryText() const
{
    return summary_->text();
}

// While the Writers run, this run; once they have stopped, the last run, as such.
void ProductionWindow::ShowSummary()
{
    // Compares this poll with the last one to find where a run starts and ends, so wasRunning_
    // must be updated after all three tests.
    noWriters_->setVisible(tiles_.empty());
    if (!runner_) {
        summary_->setText(QStringLiteral("No run yet."));
        return;
    }
    const bool running = AnyRunning();
    if (running && !wasRunning_)
        runClock_.start();
    // Also true on the first poll after the end, which takes the time once more; from then on it
    // stands still. If the last Writer stops at 5230 ms and the next poll comes at 5300, the run
    // keeps 5300.
    if (running || wasRunning_)
        runMs_ = static_cast<uint64_t>(runClock_.elapsed());
    if (!running && wasRunning_)
        lastEnded_ = QTime::currentTime();
    wasRunning_ = running;
    const QString counts = FromAnsi(DescribeRun(Summarize(*runner_, runMs_)));
    if (running)
        summary_->setText(QStringLiteral("This run: ") + counts);
    else if (lastEnded_.isValid())
        summary_->setText(QStringLiteral("Last run, ended %1: ").arg(lastEnded_.toString(Qt::ISODate)) + counts);
    else
        summary_->setText(QStringLiteral("No run yet."));
}

void ProductionWindow::RebuildTiles()
{
    // Deleting a widget also takes it out of the grid and ends its connections, so no old tile can
    // start a station of the new runner.
    for (WriterTile* tile : tiles_)
        delete tile;
    tiles_.clear();
    for (size_t i = 0; i < runner_->size(); ++i) {
        auto* tile = new WriterTile(this);
        connect(tile, &WriterTile::pressed, this, [this, i] { StartOne(i); });
        // Filled row by row: tile 5 goes to row 1, column 1, counted from 0.
        grid_->addWidget(tile, static_cast<int>(i) / kTilesPerRow, static_cast<int>(i) % kTilesPerRow);
        tiles_.push_back(tile);
    }
    Refresh();
}

// Writers call this from their own threads. The text is built here and captured by value, as the
// line belongs to the caller, and the queued call lets only the window's thread touch the log.
void ProductionWindow::OnLogLine(size_t station, const TextSegment& line)
{
    std::string text = runner_->station(station).port().Label() + ": " + line.text;
    QMetaObject::invokeMethod(
        this, [this, text, reason = line.reason] { document_.log.Add(text, reason); }, Qt::QueuedConnection);
}

// The tiles show why a Writer failed; nobody stands by to close a message box per Writer.
void ProductionWindow::OnMessage(size_t, const std::string&)
{
}

// Closing a QDialog by its title bar or Esc comes here too, so the window does not close over a
// running Writer. WaitAll holds up the window's thread until the Writers are idle.
void ProductionWindow::reject()
{
    StopAll();
    if (runner_)
        runner_->WaitAll();
    QDialog::reject();
}

} // namespace kvw::ui
