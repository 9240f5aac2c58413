/*
 * Shows the operation log as a scrolling list whose lines can be selected, copied and saved. A
 * change enters at OnDocumentUpdate, where NewEntries copies what is new; Append then adds the
 * copies to lines_, stretches the scroll ranges, moves to the end and repaints. Painting, tool
 * tips, selection and export read lines_ and never touch the log itself. A selection holds indices
 * into lines_, which stay valid because lines are only added at the end. Scroll bar actions are
 * rerouted through ScrollRules.
 */
#include "ui/TextView.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <iterator>
#include <optional>

#include "document/LogText.h"
#include "document/SysDoc.h"
#include "ui/AnsiText.h"
#include "ui/GuiThread.h"
#include "ui/ScrollRules.h"

namespace kvw::ui {
namespace {

// Light enough that the green and red lines keep their colours.
const QColor kSelectedBackground(205, 225, 255);

std::optional<ScrollRequest> RequestOf(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return ScrollRequest::LineBack;
    case QAbstractSlider::SliderSingleStepAdd:
        return ScrollRequest::LineForward;
    case QAbstractSlider::SliderPageStepSub:
        return ScrollRequest::PageBack;
    case QAbstractSlider::SliderPageStepAdd:
        return ScrollRequest::PageForward;
    case QAbstractSlider::SliderMove:
        return ScrollRequest::ThumbTrack;
    case QAbstractSlider::SliderToMinimum:
        return ScrollRequest::ToStart;
    case QAbstractSlider::SliderToMaximum:
        return ScrollRequest::ToEnd;
    default:
        return std::nullopt;
    }
}

void SetRange(QScrollBar& bar, int content, int client)
{
    // Content 600 high in a pane of 200 scrolls from 0 to 400; content that fits gets the range 0
    // to 0 instead of a negative end.
    bar.setRange(0, std::max(0, content - client));
    bar.setPageStep(std::max(1, client));
}

} // namespace

TextView::TextView(SysDoc& document, QWidget* parent)
    : QAbstractScrollArea(parent)
    , log_(document.log)
{
    setObjectName(QStringLiteral("TextView"));
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(ScrollRules::kLineStep);
    horizontalScrollBar()->setSingleStep(ScrollRules::kLineStep);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
        [this](int action) { ApplyStepRule(Qt::Vertical, action); });
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
        [this](int action) { ApplyStepRule(Qt::Horizontal, action); });
    log_.AddView(*this);
}

TextView::~TextView()
{
    log_.RemoveView(*this);
}

// The search is case-sensitive and matches anywhere in the line. PASS is tried first, so a line
// holding both words counts as a pass.
TextView::LineKind TextView::KindOf(std::string_view text)
{
    if (text.find("PASS") != std::string_view::npos)
        return LineKind::Pass;
    if (text.find("FAIL") != std::string_view::npos)
        return LineKind::Fail;
    return LineKind::Plain;
}

QColor TextView::ColourOf(LineKind kind)
{
    switch (kind) {
    case LineKind::Pass:
        return { 0, 128, 0 };
    case LineKind::Fail:
        return { 255, 0, 0 };
    case LineKind::Plain:
        break;
    }
    return { 0, 0, 0 };
}

QSize TextView::ContentSize() const
{
    return { kContentWidth, kLinePitch * static_cast<int>(lines_.size()) };
}

void TextView::OnDocumentUpdate()
{
    // NewEntries runs here, on the calling thread, while the capture is built; only the finished
    // copies cross to the GUI thread. The lambda is mutable so that it can move them into Append.
    RunOnGuiThread(this, [this, fresh = NewEntries()]() mutable { Append(std::move(fresh)); });
}

std::vector<TextView::Line> TextView::NewEntries()
{
    const auto& log = log_.Lines();
    // With 50 entries in the log and 47 taken, 3 are fresh. The min keeps the unsigned subtraction
    // from wrapping should the log be shorter than taken_.
    size_t fresh = log.size() - std::min(log.size(), taken_);
    std::vector<Line> lines;
    lines.reserve(fresh);
    for (auto entry = std::prev(log.end(), static_cast<std::ptrdiff_t>(fresh)); entry != log.end(); ++entry)
        lines.push_back({ entry->text, entry->reason, KindOf(entry->text) });
    // Counted at copying, not when Append runs, so a second update that arrives before the GUI
    // thread catches up does not copy the same entries again.
    taken_ += fresh;
    return lines;
}

void TextView::Append(std::vector<Line> fresh)
{
    std::move(fresh.begin(), fresh.end(), std::back_inserter(lines_));
    // The range must grow first: setValue in FollowNewestLine is clamped to the bar's maximum.
    UpdateScrollRanges();
    // The scroll area shows or hides its bars through a queued call; settle them now, so that
    // the pane's height is known before following the newest line.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    FollowNewestLine();
    // Painted at once: a command on this thread may block it next.
    viewport()->repaint();
}

std::optional<size_t> TextView::LineAt(QPoint viewportPoint) const
{
    int y = viewportPoint.y() + verticalScrollBar()->value();
    // A negative y has to be caught here, since -5 / 20 is 0 and would pass for the first line.
    if (y < 0 || lines_.empty())
        return std::nullopt;
    return std::min(static_cast<size_t>(y / kLinePitch), lines_.size() - 1);
}

// Unlike in LineAt, a point below the last line finds nothing, so the blank part of the pane has
// no tool tip.
QString TextView::ReasonAt(QPoint viewportPoint) const
{
    int y = viewportPoint.y() + verticalScrollBar()->value();
    if (y < 0)
        return {};
    size_t index = static_cast<size_t>(y / kLinePitch);
    return index < lines_.size() ? FromAnsi(lines_[index].reason) : QString();
}

void TextView::SelectAll()
{
    if (lines_.empty())
        return;
    selection_ = Selection { 0, lines_.size() - 1 };
    viewport()->update();
}

std::vector<TextSegment> TextView::Segments(size_t first, size_t last) const
{
    std::vector<TextSegment> segments;
    for (size_t i = first; i <= last && i < lines_.size(); ++i)
        segments.emplace_back(lines_[i].text, lines_[i].reason);
    return segments;
}

void TextView::CopySelection() const
{
    if (!selection_)
        return;
    auto [first, last] = std::minmax(selection_->anchor, selection_->end);
    QGuiApplication::clipboard()->setText(FromAnsi(LogText(Segments(first, last))));
}

void TextView::SaveLog()
{
    if (!chooseSavePath || lines_.empty())
        return;
    if (auto path = chooseSavePath(); path && !SaveLogText(*path, Segments(0, lines_.size() - 1)))
        QMessageBox::warning(this, QStringLiteral("Save Log"),
            QStringLiteral("%1 could not be written.").arg(QString::fromStdString(*path)));
}

// Needs a selection to exist, which mouseMoveEvent checks. A point without a line leaves the end
// where it was.
void TextView::SelectTo(QPoint viewportPoint)
{
    if (auto line = LineAt(viewportPoint)) {
        selection_->end = *line;
        viewport()->update();
    }
}

void TextView::mousePressEvent(QMouseEvent* event)
{
    // Other buttons leave the selection alone, so a right click can open the menu and copy it.
    if (event->button() == Qt::LeftButton) {
        auto line = LineAt(event->position().toPoint());
        selection_ = line ? std::optional(Selection { *line, *line }) : std::nullopt;
        viewport()->update();
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void TextView::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) && selection_)
        SelectTo(event->position().toPoint());
    QAbstractScrollArea::mouseMoveEvent(event);
}

// Beside the window's Edit menu, whose Copy stays without a handler: the log's own menu.
void TextView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    connect(menu.addAction(QStringLiteral("Select All")), &QAction::triggered, this, &TextView::SelectAll);
    QAction* copy = menu.addAction(QStringLiteral("Copy"));
    copy->setEnabled(HasSelection());
    connect(copy, &QAction::triggered, this, &TextView::CopySelection);
    menu.addSeparator();
    QAction* save = menu.addAction(QStringLiteral("Save Log..."));
    save->setEnabled(chooseSavePath && !lines_.empty());
    connect(save, &QAction::triggered, this, &TextView::SaveLog);
    menu.exec(event->globalPos());
}

void TextView::UpdateScrollRanges()
{
    QSize content = ContentSize();
    SetRange(*verticalScrollBar(), content.height(), viewport()->height());
    SetRange(*horizontalScrollBar(), content.width(), viewport()->width());
}

// With content 1000, client 200 and the bar at 700, the bar goes to 800. A bar already showing the
// end stays put; one the user scrolled back is brought forward again.
void TextView::FollowNewestLine()
{
    QScrollBar& bar = *verticalScrollBar();
    int contentHeight = ContentSize().height();
    int client = viewport()->height();
    if (contentHeight - bar.value() > client)
        bar.setValue(contentHeight - client);
}

void TextView::ApplyStepRule(Qt::Orientation orientation, int action)
{
    auto request = RequestOf(action);
    if (!request)
        return;
    bool vertical = orientation == Qt::Vertical;
    QScrollBar& bar = vertical ? *verticalScrollBar() : *horizontalScrollBar();
    QSize content = ContentSize();
    // While actionTriggered is handled, value() is still the position before the action and
    // sliderPosition() the one it asks for. The bar takes its slider position as its value once
    // the handler returns, so the call below decides where it ends; a rule that gives nothing puts
    // it back.
    ScrollState state {
        .position = bar.value(),
        .content = vertical ? content.height() : content.width(),
        .client = vertical ? viewport()->height() : viewport()->width(),
        .thumb = bar.sliderPosition(),
        .rangeEnd = bar.maximum(),
    };
    auto next = vertical ? ScrollRules::Vertical(*request, state) : ScrollRules::Horizontal(*request, state);
    // The bar has already moved by its own step; put it where the rule says instead.
    bar.setSliderPosition(next.value_or(state.position));
}

void TextView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    int top = verticalScrollBar()->value();
    int left = horizontalScrollBar()->value();
    int ascent = painter.fontMetrics().ascent();
    size_t first = static_cast<size_t>(top / kLinePitch);
    size_t end = std::min(lines_.size(), static_cast<size_t>((top + viewport()->height()) / kLinePitch + 1));
    for (size_t i = first; i < end; ++i) {
        const Line& line = lines_[i];
        if (selection_ && i >= std::min(selection_->anchor, selection_->end)
            && i <= std::max(selection_->anchor, selection_->end))
            painter.fillRect(
                0, static_cast<int>(i) * kLinePitch - top, viewport()->width(), kLinePitch, kSelectedBackground);
        std::string_view text = line.text;
        painter.setPen(ColourOf(line.kind));
        // drawText places the baseline, so the ascent is added to the line's top. The cut at
        // kLongestLine affects the screen only; copying and saving use the whole text.
        painter.drawText(
            -left, static_cast<int>(i) * kLinePitch - top + ascent, FromAnsi(text.substr(0, kLongestLine)));
    }
}

bool TextView::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QAbstractScrollArea::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    QString reason = ReasonAt(help->pos());
    if (reason.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), reason, viewport());
    return true;
}

void TextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRanges();
}

} // namespace kvw::ui
