#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <vector>

namespace kvw::test {

// Answers the modal dialogs that a command opens, in the order given, each from inside its own
// exec once it is the visible dialog on top. The answer runs from a timer of its own, so that a
// dialog it opens in turn can be answered meanwhile, and only after the dialog answered before
// has let go of the event loop. Dialogs still awaited when the object goes stay unanswered.
class DialogAnswers {
public:
    DialogAnswers()
    {
        QObject::connect(&ticker_, &QTimer::timeout, [this] { Tick(); });
        ticker_.start(1);
    }
    DialogAnswers(const DialogAnswers&) = delete;
    DialogAnswers& operator=(const DialogAnswers&) = delete;

    template <typename Dialog> DialogAnswers& Then(std::function<void(Dialog&)> answer)
    {
        steps_.push_back({ [](QWidget* top) { return qobject_cast<Dialog*>(top) != nullptr; },
            [answer](QWidget& dialog) { answer(static_cast<Dialog&>(dialog)); } });
        return *this;
    }

    // How many of the dialogs have been answered, or are being answered.
    size_t answered() const { return next_; }

private:
    struct Step {
        std::function<bool(QWidget*)> matches;
        std::function<void(QWidget&)> answer;
    };

    void Tick()
    {
        QWidget* top = QApplication::activeModalWidget();
        if (pending_ || next_ == steps_.size() || !top || !top->isVisible() || !steps_[next_].matches(top))
            return;
        pending_ = true;
        QPointer<QWidget> dialog = top;
        std::function<void(QWidget&)> answer = steps_[next_++].answer;
        QTimer::singleShot(0, &ticker_, [this, dialog, answer] {
            pending_ = false;
            if (dialog)
                answer(*dialog);
        });
    }

    std::vector<Step> steps_;
    size_t next_ = 0;
    bool pending_ = false;
    QTimer ticker_;
};

} // namespace kvw::test
