#pragma once

#include <QFrame>

class QLabel;
class QProgressBar;

namespace kvw {
class Station;
}

namespace kvw::ui {

// One Writer of the production window: its port, firmware version, state in large colour, the
// step under way with its progress, the chip's serial number, pass, fail and cancelled counts and
// the last failure's reason (wrapped to a few lines, whole in its tool tip). Every part has a
// height of its own, so the tile never lays one over another. Pressing it starts it.
class WriterTile final : public QFrame {
    Q_OBJECT

public:
    enum class State { Idle, Running, Pass, Fail };

    explicit WriterTile(QWidget* parent = nullptr);

    // Shows station as it is now.
    void ShowStation(const Station& station);

    State state() const { return state_; }
    QString stateText() const;
    QString reasonText() const;
    QString stepText() const;
    QString firmwareText() const;
    QString serialText() const;

signals:
    void pressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void SetState(State state);

    State state_ = State::Idle;
    QLabel* port_;
    QLabel* firmware_;
    QLabel* stateLabel_;
    QLabel* step_;
    QProgressBar* bar_;
    QLabel* serial_;
    QLabel* counts_;
    QLabel* reason_;
};

} // namespace kvw::ui
