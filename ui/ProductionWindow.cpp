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
#include "ui/AnsiText.h"
#include "ui/WriterTile.h"

namespace kvw::ui {

namespace {

constexpr int kTilesPerRow = 4;
constexpr int kRefreshMs = 100;

std::vector<const CommandRow*> AutoRunOnly()
{
    return { &CommandDoing(CommandAction::Auto) };
}

QString AutoRunSet(const RecordItems& settings)
{
    QString set = FromAnsi(settings.autoContent).trimmed();
    set.replace(QLatin1Char('\n'), QStringLiteral(", "));
    return set.isEmpty() ? QStringLiteral("nothing chosen") : set;
}

} // namespace

ProductionWindow::ProductionWindow(SysDoc& document, std::function<bool()> mainWindowBusy,
    std::function<CommandRunnerFactory()> recording, QWidget* parent)
    : QDialog(parent)
    , document_(document)
    , mainWindowBusy_(std::move(mainWindowBusy))
    , recording_(std::move(recording))
    , plan_(new QLabel(this))
    , ports_(new QLineEdit(this))
    , grid_(new QGridLayout)
    , summary_(new QLabel(this))
    , noWriters_(new QLabel(QStringLiteral("No Writers yet: type their ports above and press Use ports, or press "
                                           "Find Writers."),
          this))
{
    // A top-level window of its own: it minimises alone and may stand beside the main log.
    setWindowFlags(Qt::Window);
    setWindowTitle(QStringLiteral("Production"));
    noWriters_->setWordWrap(true);
    noWriters_->setAlignment(Qt::AlignCenter);
    summary_->setObjectName(QStringLiteral("summary"));
    plan_->setWordWrap(true);
    ports_->setPlaceholderText(QStringLiteral("1,3,5-8  or  /dev/ttyUSB0,/dev/ttyUSB1  or  all"));
    auto* use = new QPushButton(QStringLiteral("Use ports"), this);
    auto* find = new QPushButton(QStringLiteral("Find Writers"), this);
    auto* startAll = new QPushButton(QStringLiteral("Start all (F5)"), this);
    auto* stopAll = new QPushButton(QStringLiteral("Stop all (F6)"), this);
    // One key each, wherever the focus is in the window.
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &ProductionWindow::StartAll);
    connect(new QShortcut(QKeySequence(Qt::Key_F6), this), &QShortcut::activated, this, &ProductionWindow::StopAll);

    auto* portsRow = new QHBoxLayout;
    portsRow->addWidget(new QLabel(QStringLiteral("Ports:"), this));
    portsRow->addWidget(ports_, 1);
    portsRow->addWidget(use);
    portsRow->addWidget(find);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(startAll);
    buttons->addWidget(stopAll);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(plan_);
    layout->addLayout(portsRow);
    layout->addWidget(noWriters_, 1);
    layout->addLayout(grid_, 1);
    layout->addWidget(summary_);
    layout->addLayout(buttons);

    connect(use, &QPushButton::clicked, this, [this] { UsePortText(ports_->text()); });
    connect(ports_, &QLineEdit::returnPressed, this, [this] { UsePortText(ports_->text()); });
    connect(find, &QPushButton::clicked, this, [this] { UsePortText(QStringLiteral("all")); });
    connect(startAll, &QPushButton::clicked, this, &ProductionWindow::StartAll);
    connect(stopAll, &QPushButton::clicked, this, &ProductionWindow::StopAll);
    connect(&refresh_, &QTimer::timeout, this, &ProductionWindow::Refresh);
    refresh_.start(kRefreshMs);
    Refresh();
    resize(SizeForFourTiles());
}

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
    if (probe_.joinable())
        probe_.join();
    runner_.reset(); // stops and waits for every Writer before the tiles go
}

bool ProductionWindow::UsePorts(const std::vector<StationPort>& ports)
{
    if (AnyRunning())
        return false;
    std::optional<GangPlan> plan = CurrentPlan();
    if (!plan)
        return false;
    runner_ = std::make_unique<GangRunner>(std::move(*plan), ports, clock_, *this);
    RebuildTiles();
    return true;
}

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
    if (probe_.joinable())
        probe_.join();
    probing_ = true;
    probe_ = std::thread([this] {
        std::vector<StationPort> found = ProbeWriters(document_.folders, clock_).found;
        QMetaObject::invokeMethod(this, [this, found] {
            probing_ = false;
            UsePorts(found);
        });
    });
    return true;
}

// While Writers run, the idle ones join them on the plan the running ones have.
void ProductionWindow::StartAll()
{
    if (!runner_ || mainWindowBusy_() || (!AnyRunning() && !RefreshPlan()))
        return;
    runner_->StartAll();
    Refresh();
}

void ProductionWindow::StartOne(size_t tile)
{
    if (!runner_ || tile >= runner_->size() || mainWindowBusy_())
        return;
    if (!AnyRunning() && !RefreshPlan())
        return;
    runner_->StartOne(tile);
    Refresh();
}

void ProductionWindow::StopAll()
{
    if (runner_)
        runner_->StopAll();
}

bool ProductionWindow::AnyRunning() const
{
    return runner_ && runner_->AnyRunning();
}

bool ProductionWindow::IsBusy() const
{
    return probing_ || AnyRunning();
}

// The main window's settings may have changed since the last run; the Writers must be idle.
std::optional<GangPlan> ProductionWindow::CurrentPlan() const
{
    std::optional<GangPlan> plan = PlanFromDocument(document_, AutoRunOnly());
    // The recording is the main window's worker's while it runs; every start asks again.
    if (plan && recording_ && !mainWindowBusy_())
        plan->commandRunner = recording_();
    return plan;
}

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
    noWriters_->setVisible(tiles_.empty());
    if (!runner_) {
        summary_->setText(QStringLiteral("No run yet."));
        return;
    }
    const bool running = AnyRunning();
    if (running && !wasRunning_)
        runClock_.start();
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
    for (WriterTile* tile : tiles_)
        delete tile;
    tiles_.clear();
    for (size_t i = 0; i < runner_->size(); ++i) {
        auto* tile = new WriterTile(this);
        connect(tile, &WriterTile::pressed, this, [this, i] { StartOne(i); });
        grid_->addWidget(tile, static_cast<int>(i) / kTilesPerRow, static_cast<int>(i) % kTilesPerRow);
        tiles_.push_back(tile);
    }
    Refresh();
}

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

void ProductionWindow::reject()
{
    StopAll();
    if (runner_)
        runner_->WaitAll();
    QDialog::reject();
}

} // namespace kvw::ui
