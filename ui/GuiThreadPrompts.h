#pragma once

#include <QCoreApplication>

#include "platform/Prompts.h"
#include "ui/GuiThread.h"

namespace kvw::ui {

// The prompts of the Writer's commands: each message and question goes to the GUI thread's
// prompts, and a worker that asks waits there for the answer while the window goes on.
class GuiThreadPrompts final : public Prompts {
public:
    explicit GuiThreadPrompts(Prompts& prompts)
        : prompts_(prompts)
    {
    }

    void Show(const Message& message) override
    {
        RunOnGuiThreadAndWait(QCoreApplication::instance(), [&] { prompts_.Show(message); });
    }

    bool Confirm(const Message& message) override
    {
        bool confirmed = false;
        RunOnGuiThreadAndWait(QCoreApplication::instance(), [&] { confirmed = prompts_.Confirm(message); });
        return confirmed;
    }

private:
    Prompts& prompts_;
};

} // namespace kvw::ui
