#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QMenuBar>
#include <QString>
#include <QStringList>
#include <QTest>
#include <memory>
#include <vector>

#include "document/SysDoc.h"
#include "tests/support/RecordingPrompts.h"
#include "tests/support/TempFolder.h"
#include "ui/CMainFrame.h"
#include "ui/CommandSink.h"
#include "ui/PortSource.h"

namespace kvw::test {

// The widget as the desktop would show it, in <build>/screenshots/<name>.png.
inline void SaveScreenshot(QWidget& widget, const QString& name)
{
    // Handles pending layout and paint events first, so the picture shows the current state. The
    // folder is created because saving an image does not create one.
    QCoreApplication::processEvents();
    QDir().mkpath(KVW_SCREENSHOT_DIR);
    QVERIFY(widget.grab().save(QString(KVW_SCREENSHOT_DIR "/%1.png").arg(name)));
}

class RecordingSink final : public ui::CommandSink {
public:
    void Execute(ui::CommandId command) override
    {
        // Recorded before the callback runs, so the callback already finds this command at the end
        // of the list.
        executed.push_back(command);
        if (during)
            during();
    }

    std::vector<ui::CommandId> executed;
    std::function<void()> during; // runs inside the command
};

class FakePortSource final : public ui::PortSource {
public:
    std::optional<std::vector<ui::PortRecord>> ListPorts() override { return ports; }

    // Starts as an empty list; a test may fill it or reset it to nullopt, and the next ListPorts
    // call returns that.
    std::optional<std::vector<ui::PortRecord>> ports = std::vector<ui::PortRecord> {};
};

// A main window on a document in a fresh folder, as the start-up leaves it before connecting.
struct FrameFixture {
    FrameFixture()
    {
        document = std::make_unique<SysDoc>(folder.path(), prompts);
        frame = std::make_unique<ui::CMainFrame>(*document, sink, ports, prompts);
        // Drops whatever building the document and frame recorded, so a test sees only the prompts
        // it causes.
        prompts.shown.clear();
    }

    QMenu* Popup(const QString& text) const
    {
        // The text must match exactly, including any mnemonic ampersand; a missing title gives
        // null.
        for (QAction* action : frame->menuBar()->actions())
            if (action->text() == text)
                return action->menu();
        return nullptr;
    }

    static QStringList Texts(const QMenu& menu)
    {
        QStringList texts;
        for (QAction* action : menu.actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }

    TempFolder folder;
    RecordingPrompts prompts;
    RecordingSink sink;
    FakePortSource ports;
    std::unique_ptr<SysDoc> document;
    std::unique_ptr<ui::CMainFrame> frame;
};

} // namespace kvw::test
