/*
 * Three status bar panes are enabled or dimmed by the brightness files of the kernel's keyboard
 * lights. The panes are built and read once at construction; after that an application-wide event
 * filter reads the lights again whenever a lock key is released.
 */
#include "ui/KeyIndicators.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <filesystem>
#include <fstream>

#include "ui/StringTable.h"

namespace kvw::ui {
namespace {

struct Indicator {
    int stringId;
    const char* lightSuffix;
};

constexpr std::array<Indicator, 3> kIndicators { {
    { 59137, "::capslock" },
    { 59138, "::numlock" },
    { 59139, "::scrolllock" },
} };

bool EndsWith(const std::string& text, std::string_view suffix)
{
    // The size test comes first because a text shorter than the suffix would make the subtraction
    // wrap around.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsLockKey(int key)
{
    return key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock;
}

} // namespace

KeyIndicators::KeyIndicators(QStatusBar& statusBar, std::string ledFolder)
    : QObject(&statusBar)
    , ledFolder_(std::move(ledFolder))
{
    for (size_t i = 0; i < kIndicators.size(); ++i) {
        auto* pane = new QLabel(StringTable::Text(kIndicators[i].stringId), &statusBar);
        pane->setObjectName(QStringLiteral("indicator%1").arg(kIndicators[i].stringId));
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        pane->setAlignment(Qt::AlignCenter);
        // All panes get the width of the longest text, so they line up whatever they show.
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 12);
        statusBar.addPermanentWidget(pane);
        panes_[i] = pane;
    }
    Refresh();
    qApp->installEventFilter(this);
}

bool KeyIndicators::IsLit(const std::string& lightSuffix) const
{
    std::error_code error;
    // With an error code given, a folder that cannot be opened makes an empty range instead of an
    // exception, and the lock counts as off. Each keyboard has lights of its own, such as
    // input3::capslock, and one lit light is enough.
    for (const auto& light : std::filesystem::directory_iterator(ledFolder_, error)) {
        if (!EndsWith(light.path().filename().string(), lightSuffix))
            continue;
        int brightness = 0;
        // A brightness that cannot be read leaves 0, which counts as dark.
        std::ifstream(light.path() / "brightness") >> brightness;
        if (brightness > 0)
            return true;
    }
    return false;
}

void KeyIndicators::Refresh()
{
    for (size_t i = 0; i < kIndicators.size(); ++i)
        panes_[i]->setEnabled(IsLit(kIndicators[i].lightSuffix));
}

bool KeyIndicators::eventFilter(QObject* watched, QEvent* event)
{
    // The base filter's answer lets the key go on to the widget it was meant for.
    if (event->type() == QEvent::KeyRelease && IsLockKey(static_cast<QKeyEvent*>(event)->key()))
        Refresh();
    return QObject::eventFilter(watched, event);
}

} // namespace kvw::ui
