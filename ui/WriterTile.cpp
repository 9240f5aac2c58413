/*
 * Shows one station as a tile of labels and a progress bar. ShowStation is a full refresh: it
 * reads the station's last result, progress snapshot and counts, and helpers turn them into the
 * texts and the state. Nothing here watches the station, so a change appears at the next
 * ShowStation call. The state_ member holds the state last shown, and a left press only emits a
 * signal.
 */
#include "ui/WriterTile.h"

#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QVBoxLayout>

#include "gang/Station.h"

namespace kvw::ui {

namespace {

// Large enough to read from a metre away.
constexpr int kStatePointSize = 28;
constexpr int kReasonLines = 3;

struct StateLook {
    const char* text;
    const char* colour;
};

StateLook LookOf(WriterTile::State state)
{
    switch (state) {
    case WriterTile::State::Idle:
        return { "IDLE", "#9e9e9e" };
    case WriterTile::State::Running:
        return { "RUNNING", "#1e63c8" };
    case WriterTile::State::Pass:
        return { "PASS", "#1f9d3a" };
    case WriterTile::State::Fail:
        return { "FAIL", "#d32020" };
    }
    return { "", "" };
}

// A run under way hides the result of the one before; Idle is left for a station with no result
// yet.
WriterTile::State StateOf(const Station& station, const std::optional<StationResult>& result)
{
    if (station.Running())
        return WriterTile::State::Running;
    if (!result)
        return WriterTile::State::Idle;
    return result->passed ? WriterTile::State::Pass : WriterTile::State::Fail;
}

QString StepText(const ProgressSnapshot& progress)
{
    QString step = QString::fromStdString(progress.step);
    if (step.isEmpty())
        return step;
    step[0] = step[0].toUpper();
    // Position 30 of 120 reads 25 %, with fractions dropped. The test on maximum prevents a
    // division by zero.
    if (progress.shown && progress.maximum > 0)
        step += QStringLiteral(" %1 %").arg(100 * progress.position / progress.maximum);
    return step;
}

QString FirmwareText(bool running, const ProgressSnapshot& progress, const std::optional<StationResult>& result)
{
    // A version in the progress snapshot wins. Failing that, a running station is still asking,
    // and one at rest falls back to its last result, but only if that run connected.
    if (!progress.firmwareVersion.empty())
        return QString::fromStdString(progress.firmwareVersion);
    if (running)
        return QStringLiteral("Asking the Writer for its version...");
    if (result && result->connected)
        return QString::fromStdString(result->firmwareVersion);
    return QStringLiteral("Firmware version not known yet");
}

} // namespace

WriterTile::WriterTile(QWidget* parent)
    : QFrame(parent)
    , port_(new QLabel(this))
    , firmware_(new QLabel(this))
    , stateLabel_(new QLabel(this))
    , step_(new QLabel(this))
    , bar_(new QProgressBar(this))
    , serial_(new QLabel(this))
    , counts_(new QLabel(this))
    , reason_(new QLabel(this))
{
    setFrameShape(QFrame::Box);
    setCursor(Qt::PointingHandCursor);
    setMinimumWidth(220);
    QFont portFont = port_->font();
    portFont.setBold(true);
    portFont.setPointSize(portFont.pointSize() + 4);
    port_->setFont(portFont);
    QFont stateFont = stateLabel_->font();
    stateFont.setBold(true);
    stateFont.setPointSize(kStatePointSize);
    stateLabel_->setFont(stateFont);
    stateLabel_->setAlignment(Qt::AlignCenter);
    stateLabel_->setAutoFillBackground(true);
    stateLabel_->setMinimumHeight(64);
    reason_->setWordWrap(true);
    reason_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Held at three lines so that a long reason cannot push the tile taller.
    reason_->setFixedHeight(reason_->fontMetrics().lineSpacing() * kReasonLines);
    reason_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed); // wraps to the tile's width
    auto* layout = new QVBoxLayout(this);
    for (QWidget* part :
        std::initializer_list<QWidget*> { port_, firmware_, stateLabel_, step_, bar_, serial_, counts_, reason_ }) {
        // Ignored keeps a long port name or step from widening the tile. The state label keeps its
        // own policy, so its large text still counts towards the width, and the reason label was
        // set up above.
        if (part != reason_ && part != stateLabel_)
            part->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        layout->addWidget(part);
    }
    layout->addStretch(1);
    SetState(State::Idle);
}

void WriterTile::ShowStation(const Station& station)
{
    std::optional<StationResult> result = station.LastResult();
    port_->setText(QString::fromStdString(station.port().Label()));
    ProgressSnapshot progress = station.Progress();
    firmware_->setText(FirmwareText(station.Running(), progress, result));
    // Must come before the bar is filled, since that reads state_.
    SetState(StateOf(station, result));
    step_->setText(StepText(progress));
    serial_->setText(progress.serial ? QStringLiteral("Serial number %1").arg(*progress.serial) : QString());
    bool moving = station.Running() && progress.shown;
    // A range of 0 to 0 would make Qt show a busy indicator, so the maximum is at least 1. The
    // range comes first because a value outside it is ignored.
    bar_->setRange(0, std::max(progress.maximum, 1));
    bar_->setValue(moving ? progress.position : (state_ == State::Pass ? bar_->maximum() : 0));
    // failCount() is taken to include cancelled runs: 5 failures of which 2 were cancelled read
    // Fail 3 and Cancelled 2.
    counts_->setText(QStringLiteral("Pass %1    Fail %2    Cancelled %3")
                         .arg(station.passCount())
                         .arg(station.failCount() - station.cancelCount())
                         .arg(station.cancelCount()));
    std::string reason = station.LastFailureReason();
    reason_->setText(
        reason.empty() ? QString() : QStringLiteral("Last failure: %1").arg(QString::fromStdString(reason)));
    reason_->setToolTip(reason_->text());
}

QString WriterTile::stateText() const
{
    return stateLabel_->text();
}

QString WriterTile::reasonText() const
{
    return reason_->text();
}

QString WriterTile::stepText() const
{
    return step_->text();
}

QString WriterTile::firmwareText() const
{
    return firmware_->text();
}

QString WriterTile::serialText() const
{
    return serial_->text();
}

void WriterTile::mousePressEvent(QMouseEvent* event)
{
    // Emitted in any state, running included; the receiver decides what a press does.
    if (event->button() == Qt::LeftButton)
        emit pressed();
    QFrame::mousePressEvent(event);
}

void WriterTile::SetState(State state)
{
    state_ = state;
    StateLook look = LookOf(state);
    stateLabel_->setText(QString::fromLatin1(look.text));
    stateLabel_->setStyleSheet(QStringLiteral("color: white; background: %1;").arg(QString::fromLatin1(look.colour)));
}

} // namespace kvw::ui
