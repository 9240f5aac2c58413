/*
 * Fills a popup with the COM ports the system reports and keeps one of them as the document's
 * comPort. Rebuild drives it: it lists the ports, finds the setting menu by its text, puts the
 * popup in or takes it out, and refills it. Both the refill and a click on an item end in
 * OnComPort, which moves the check mark and stores the port. A failed listing changes nothing,
 * while an empty one takes the popup out of the menu.
 */
#include "ui/ComPortMenu.h"

#include <QMenuBar>
#include <algorithm>
#include <cctype>

#include "document/SysDoc.h"
#include "document/ValueText.h"
#include "ui/AnsiText.h"
#include "ui/CommandId.h"
#include "ui/PortSource.h"

namespace kvw::ui {
namespace {

// The system hands names and descriptions over in 256-byte buffers, terminator included.
constexpr size_t kLongestText = 255;

// Reads three characters of name without checking its length, so the caller must rule out shorter
// names first.
bool StartsWithComIgnoringCase(std::string_view name)
{
    constexpr std::string_view kCom = "COM";
    return std::equal(kCom.begin(), kCom.end(), name.begin(),
        [](char a, char b) { return a == std::toupper(static_cast<unsigned char>(b)); });
}

} // namespace

ComPortMenu::ComPortMenu(SysDoc& document, PortSource& source)
    : document_(document)
    , source_(source)
{
    popup_.setObjectName(QStringLiteral("comPortMenu"));
    popup_.setTitle(QString::fromLatin1(kComPortText));
}

bool ComPortMenu::IsNumeric(std::string_view text)
{
    // all_of is true for an empty range, so empty text is refused separately.
    return !text.empty()
        && std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

std::optional<unsigned> ComPortMenu::PortNumberOf(std::string_view name)
{
    // Four characters are the prefix plus one digit. "com12" passes, leaves "12" and gives 12;
    // "COMA" fails at the digit test.
    if (name.size() < 4 || name.size() > kLongestText || !StartsWithComIgnoringCase(name))
        return std::nullopt;
    std::string_view digits = name.substr(3);
    if (!IsNumeric(digits))
        return std::nullopt;
    return static_cast<unsigned>(LeadingNumber(digits));
}

int ComPortMenu::FindMenuItem(const QList<QAction*>& items, const QString& text)
{
    for (int position = 0; position < items.size(); ++position) {
        QString itemText = items[position]->text();
        // Separators and other items without text never match, even when text is empty.
        if (!itemText.isEmpty() && itemText == text)
            return position;
    }
    return -1;
}

std::optional<std::vector<ComPortMenu::Port>> ComPortMenu::EnumerateSerialPorts() const
{
    auto records = source_.ListPorts();
    if (!records)
        return std::nullopt;
    std::vector<Port> ports;
    for (const PortRecord& record : *records) {
        if (auto number = PortNumberOf(record.portName)) {
            // An overlong description is dropped but its port is kept, so the item reads "COM3
            // ()".
            bool readable = record.description.size() <= kLongestText;
            ports.push_back({ *number, readable ? record.description : std::string() });
        }
    }
    return ports;
}

QMenu* ComPortMenu::SettingMenu(QMenuBar& menuBar) const
{
    QList<QAction*> popups = menuBar.actions();
    int position = FindMenuItem(popups, QString::fromLatin1(kSettingText));
    return position < 0 ? nullptr : popups[position]->menu();
}

void ComPortMenu::Rebuild(QMenuBar& menuBar)
{
    auto ports = EnumerateSerialPorts();
    if (!ports)
        return;
    QMenu* setting = SettingMenu(menuBar);
    if (!setting)
        return;
    bool listed = FindMenuItem(setting->actions(), QString::fromLatin1(kComPortText)) >= 0;
    if (ports->empty()) {
        // The popup keeps its old items; only its place in the menu goes.
        if (listed)
            setting->removeAction(setting->actions().front());
        return;
    }
    // value(0) is null for an empty menu, and the popup is then appended. Otherwise it goes in
    // first, which is what lets the branch above remove the front action.
    if (!listed)
        setting->insertMenu(setting->actions().value(0), &popup_);
    FillItems(*ports);
}

void ComPortMenu::FillItems(const std::vector<Port>& ports)
{
    // Deletes the old items together with their click connections.
    popup_.clear();
    auto inUse = static_cast<unsigned>(document_.settings->comPort);
    // The port in use stays while the system has it, though the menu has no item for a port past
    // 32 or after the first such one: the record file or the command line may have chosen it.
    const bool inUsePresent = std::ranges::any_of(ports, [inUse](const Port& port) { return port.number == inUse; });
    for (const Port& port : ports) {
        // The frame's commands reach port 32 only; the list ends at the first port past it.
        if (port.number > kLastComPort)
            break;
        // Port 3 gets 36867, kept as the item's data so that OnComPort can find the item and
        // subtract the base again.
        int command = kComPortCommandBase + static_cast<int>(port.number);
        QAction* item = popup_.addAction(QStringLiteral("COM%1 (%2)").arg(port.number).arg(FromAnsi(port.description)));
        item->setCheckable(true);
        item->setData(command);
        QObject::connect(item, &QAction::triggered, &popup_, [this, command] { OnComPort(command); });
    }
    // front() needs a non-empty list, which Rebuild has made sure of. With ports 3 and 5 present
    // and 7 in use, 3 becomes the document's port.
    unsigned chosen = inUsePresent ? inUse : ports.front().number;
    OnComPort(kComPortCommandBase + static_cast<int>(chosen));
}

void ComPortMenu::OnComPort(int command)
{
    // The items share no exclusive action group, so the previous check has to be cleared by hand.
    for (QAction* item : popup_.actions())
        item->setChecked(false);
    const QList<QAction*> items = popup_.actions();
    auto chosen
        = std::find_if(items.begin(), items.end(), [command](QAction* a) { return a->data().toInt() == command; });
    if (chosen != items.end())
        (*chosen)->setChecked(true);
    // Stored even when no item matched: a port in use past 32 stays the document's port with
    // nothing checked.
    document_.settings.Edit([command](SettingValues& values) { values.comPort = command - kComPortCommandBase; });
}

void ComPortMenu::Detach(QMenuBar& menuBar)
{
    QMenu* setting = SettingMenu(menuBar);
    // Only the action leaves the menu; popup_ is a member and lives as long as this object.
    if (setting && FindMenuItem(setting->actions(), QString::fromLatin1(kComPortText)) >= 0)
        setting->removeAction(popup_.menuAction());
}

} // namespace kvw::ui
