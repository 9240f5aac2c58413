#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/DocumentView.h"
#include "document/TextSegment.h"

namespace kvw {
class OperationLog;
class SysDoc;
} // namespace kvw

namespace kvw::ui {

// The operation log pane: one line per log entry, 20 pixels apart, green for a pass, red for a
// failure, following the newest line. The log only grows, so the view copies each new entry
// once, on the thread that added it, hands the copies to the GUI thread, and paints only the
// lines that are in sight.
class TextView final : public QAbstractScrollArea, public DocumentView {
    Q_OBJECT

public:
    static constexpr int kLinePitch = 20;
    static constexpr int kContentWidth = 200;
    // A line reaches the screen through a working copy of 63 characters.
    static constexpr int kLongestLine = 63;

    enum class LineKind : uint8_t { Plain, Pass, Fail };

    explicit TextView(SysDoc& document, QWidget* parent = nullptr);
    ~TextView() override;

    void OnDocumentUpdate() override;

    QSize ContentSize() const;
    static LineKind KindOf(std::string_view text);
    static QColor ColourOf(LineKind kind);

    // The reason beside the line at a point of the viewport; empty when it has none.
    QString ReasonAt(QPoint viewportPoint) const;

    // The context menu's commands. Copy puts the selected lines on the clipboard; Save Log asks
    // chooseSavePath where to write every line.
    void SelectAll();
    void CopySelection() const;
    void SaveLog();
    bool HasSelection() const { return selection_.has_value(); }
    std::function<std::optional<std::string>()> chooseSavePath;

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // A copy of its entry: the log grows on the worker while the pane paints.
    struct Line {
        std::string text;
        std::string reason;
        LineKind kind;
    };

    std::vector<Line> NewEntries();
    void Append(std::vector<Line> fresh);
    void UpdateScrollRanges();
    void FollowNewestLine();
    void ApplyStepRule(Qt::Orientation orientation, int action);
    std::optional<size_t> LineAt(QPoint viewportPoint) const;
    void SelectTo(QPoint viewportPoint);
    std::vector<TextSegment> Segments(size_t first, size_t last) const;

    OperationLog& log_;
    size_t taken_ = 0; // entries copied so far, on the thread that changes the log
    std::vector<Line> lines_;
    struct Selection {
        size_t anchor;
        size_t end;
    };
    std::optional<Selection> selection_; // lines, both ends included
};

} // namespace kvw::ui
