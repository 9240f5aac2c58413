#pragma once

#include <QDialog>
#include <QTimer>
#include <memory>
#include <vector>

#include "gang/StationEvents.h"
#include "gang/StationPort.h"
#include "platform/SystemClock.h"

class QGridLayout;
class QLabel;
class QLineEdit;

namespace kvw {
class GangRunner;
class SysDoc;
} // namespace kvw

namespace kvw::ui {

class WriterTile;

// Tools > Production...: one tile per Writer, every one running the main window's chip, buffer,
// configuration and auto-run set, each on its own thread. Start all, start one by pressing its
// tile, stop all. The Writers' log lines go to the main window's log behind their ports.
class ProductionWindow final : public QDialog, public StationEvents {
    Q_OBJECT

public:
    ProductionWindow(SysDoc& document, QWidget* parent);
    ~ProductionWindow() override;

    // The Writers to run, one tile each; false while a Writer runs or when the document cannot
    // give them an image.
    bool UsePorts(const std::vector<StationPort>& ports);

    // The ports as --port names them ("1,3,5-8", device paths, "all"); false when the text names none.
    bool UsePortText(const QString& text);

    void StartAll();
    void StartOne(size_t tile);
    void StopAll();

    // Redraws the statement of what runs and every tile; the window's timer does this often.
    void Refresh();

    size_t tileCount() const { return tiles_.size(); }
    WriterTile& tile(size_t index) const { return *tiles_[index]; }
    QString planText() const;
    bool AnyRunning() const;

    void OnLogLine(size_t station, const TextSegment& line) override;
    void OnMessage(size_t station, const std::string& text) override;
    void OnFinished(size_t, const StationResult&) override { }

protected:
    void reject() override;

private:
    bool RefreshPlan();
    void RebuildTiles();

    SysDoc& document_;
    SystemClock clock_;
    std::unique_ptr<GangRunner> runner_;
    QLabel* plan_;
    QLineEdit* ports_;
    QGridLayout* grid_;
    std::vector<WriterTile*> tiles_;
    QTimer refresh_;
};

} // namespace kvw::ui
