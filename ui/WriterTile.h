#pragma once

#include <QFrame>

class QLabel;
class QProgressBar;

namespace kvw {
class Station;
}

namespace kvw::ui {

// One Writer of the production window: its port, firmware version, state in large colour, its
// own progress bar, pass and fail counts and the last failure's reason. Pressing it starts it.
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
    QProgressBar* bar_;
    QLabel* counts_;
    QLabel* reason_;
};

} // namespace kvw::ui
