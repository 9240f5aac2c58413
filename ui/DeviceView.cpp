/*
 * Shows the document's settings as text labels on a scrolling form. The constructor builds the
 * labels from a table and registers the panel with the settings. Each update then turns the
 * settings into pairs of control id and text, which are handed to the GUI thread and written into
 * the labels found by id. The serial line is not part of that path and changes only through
 * SetSerialText.
 */
#include "ui/DeviceView.h"

#include <QLabel>
#include <array>
#include <cstdio>

#include "document/SysDoc.h"
#include "ui/AnsiText.h"
#include "ui/DialogTemplate.h"
#include "ui/GuiThread.h"

namespace kvw::ui {
namespace {

using enum DialogItemKind;

// The panel's fields, by the numbers of the form's controls.
enum PanelField : int {
    kInformationField = 1004,
    kChipField = 1005,
    kFileField = 1007,
    kSizeField = 1020,
    kAutoField = 1021,
    kConfigField = 1022,
    kSumField = 1023,
    kPassField = 1033,
    kFailField = 1034,
    kSerialField = 1040,
};

// Every id that FieldTexts returns needs a Text or RightText entry here, because OnDocumentUpdate
// casts the control it finds to QLabel without a check.
constexpr std::array kForm132 {
    DialogItem { GroupBox, kNoControlId, "IC INFORMATION", 5, 5, 115, 125 },
    DialogItem { Text, kNoControlId, "IC Type", 15, 15, 26, 8 },
    DialogItem { Text, kChipField, "", 15, 25, 95, 10 },
    DialogItem { Text, kNoControlId, "Features", 15, 38, 39, 8 },
    DialogItem { Text, kInformationField, "", 15, 49, 95, 76 },
    DialogItem { GroupBox, kNoControlId, "OPERATION", 130, 5, 75, 125 },
    DialogItem { Text, kNoControlId, "Auto", 140, 15, 15, 8 },
    DialogItem { Text, kAutoField, "None", 140, 25, 55, 70 },
    DialogItem { Text, kNoControlId, "Configure", 140, 105, 32, 8 },
    DialogItem { Text, kConfigField, "0", 140, 115, 40, 10 },
    DialogItem { GroupBox, kNoControlId, "BUFFER SETTING", 5, 135, 200, 75 },
    DialogItem { Text, kNoControlId, "File", 15, 145, 13, 8 },
    DialogItem { Text, kFileField, "None", 15, 155, 180, 30 },
    DialogItem { Text, kNoControlId, "Total Size:", 15, 197, 36, 8 },
    DialogItem { Text, kSizeField, "00000000", 55, 190, 35, 10 },
    DialogItem { Text, kNoControlId, "bytes", 90, 195, 19, 8 },
    DialogItem { Text, kNoControlId, "Check Sum:", 115, 197, 39, 8 },
    DialogItem { Text, kSumField, "00000000", 160, 190, 35, 10 },
    DialogItem { Text, kNoControlId, "H", 195, 195, 8, 8 },
    DialogItem { Text, kNoControlId, "PASS :", 25, 215, 23, 8 },
    DialogItem { RightText, kPassField, "000000", 50, 215, 45, 8 },
    DialogItem { Text, kNoControlId, "FAIL:", 120, 215, 17, 8 },
    DialogItem { RightText, kFailField, "000000", 140, 215, 45, 8 },
    // The production record's line, below the form's own.
    DialogItem { Text, kNoControlId, "Serial No.:", 15, 227, 40, 8 },
    DialogItem { Text, kSerialField, "", 60, 227, 140, 8 },
};

// The height leaves room for the serial line, which ends at 227 + 8 = 235.
constexpr DialogTemplate kDialog132 { .width = 205, .height = 237, .items = kForm132 };

std::string Decimal(int32_t value)
{
    return std::to_string(value);
}

std::string LowerHex(uint32_t value)
{
    // A 32-bit value needs at most eight digits and the terminator, nine of the 16 bytes. There is
    // no padding: 0x00FF gives "ff" and zero gives "0".
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

} // namespace

DeviceView::DeviceView(SysDoc& document, QWidget* parent)
    : QScrollArea(parent)
    , settings_(document.settings)
{
    setObjectName(QStringLiteral("DeviceView"));
    auto* form = new QWidget;
    controls_ = kDialog132.Build(*form);
    // The scroll area takes ownership of the form and with it the labels, so the pointers in
    // controls_ stay valid as long as the panel lives.
    setWidget(form);
    // Registration comes last because an update needs controls_ to be filled already.
    settings_.AddView(*this);
}

DeviceView::~DeviceView()
{
    // The settings must outlive the panel, and must drop it here so that no later update reaches a
    // destroyed view.
    settings_.RemoveView(*this);
}

std::vector<std::pair<int, std::string>> DeviceView::FieldTexts(const SettingValues& d)
{
    // Sizes and counters show as signed decimals, as the record file keeps them.
    return {
        { kInformationField, d.deviceInformation },
        { kChipField, d.deviceName },
        { kFileField, d.filePath },
        { kSizeField, Decimal(static_cast<int32_t>(d.bufferSize)) },
        { kAutoField, d.autoContent },
        { kConfigField, Decimal(d.deviceFuseSize) },
        { kSumField, LowerHex(d.bufferSum) },
        { kFailField, Decimal(d.failCount) },
        { kPassField, Decimal(d.passCount) },
    };
}

// The texts are taken on the thread that changed the settings and shown on the GUI thread.
void DeviceView::OnDocumentUpdate()
{
    // The lambda carries its own copy of the texts, so the GUI thread does not read settings that
    // another thread may be changing.
    RunOnGuiThread(this, [this, texts = FieldTexts(*settings_)] {
        for (const auto& [id, text] : texts)
            static_cast<QLabel*>(controls_.value(id))->setText(FromAnsiLines(text));
    });
}

void DeviceView::SetSerialText(const QString& text)
{
    // Unlike OnDocumentUpdate, this writes the label directly and so must be called on the GUI
    // thread.
    static_cast<QLabel*>(controls_.value(kSerialField))->setText(text.isEmpty() ? QStringLiteral("off") : text);
}

QString DeviceView::ControlText(int id) const
{
    // An id without a label gives an empty string, the same answer as a label that is still empty.
    auto* label = qobject_cast<QLabel*>(controls_.value(id));
    return label ? label->text() : QString();
}

} // namespace kvw::ui
