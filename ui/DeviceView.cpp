#include "ui/DeviceView.h"

#include <QLabel>
#include <array>
#include <cstdio>

#include "doc/SysDoc.h"
#include "ui/AnsiText.h"
#include "ui/DialogTemplate.h"
#include "ui/GuiThread.h"

namespace kvw::ui {
namespace {

using enum DialogItemKind;

constexpr int kSerialControlId = 1040;

constexpr std::array kForm132 {
    DialogItem { GroupBox, kNoControlId, "IC INFORMATION", 5, 5, 115, 125 },
    DialogItem { Text, kNoControlId, "IC Type", 15, 15, 26, 8 },
    DialogItem { Text, 1005, "", 15, 25, 95, 10 },
    DialogItem { Text, kNoControlId, "Features", 15, 38, 39, 8 },
    DialogItem { Text, 1004, "", 15, 49, 95, 76 },
    DialogItem { GroupBox, kNoControlId, "OPERATION", 130, 5, 75, 125 },
    DialogItem { Text, kNoControlId, "Auto", 140, 15, 15, 8 },
    DialogItem { Text, 1021, "None", 140, 25, 55, 70 },
    DialogItem { Text, kNoControlId, "Configure", 140, 105, 32, 8 },
    DialogItem { Text, 1022, "0", 140, 115, 40, 10 },
    DialogItem { GroupBox, kNoControlId, "BUFFER SETTING", 5, 135, 200, 75 },
    DialogItem { Text, kNoControlId, "File", 15, 145, 13, 8 },
    DialogItem { Text, 1007, "None", 15, 155, 180, 30 },
    DialogItem { Text, kNoControlId, "Total Size:", 15, 197, 36, 8 },
    DialogItem { Text, 1020, "00000000", 55, 190, 35, 10 },
    DialogItem { Text, kNoControlId, "bytes", 90, 195, 19, 8 },
    DialogItem { Text, kNoControlId, "Check Sum:", 115, 197, 39, 8 },
    DialogItem { Text, 1023, "00000000", 160, 190, 35, 10 },
    DialogItem { Text, kNoControlId, "H", 195, 195, 8, 8 },
    DialogItem { Text, kNoControlId, "PASS :", 25, 215, 23, 8 },
    DialogItem { RightText, 1033, "000000", 50, 215, 45, 8 },
    DialogItem { Text, kNoControlId, "FAIL:", 120, 215, 17, 8 },
    DialogItem { RightText, 1034, "000000", 140, 215, 45, 8 },
    // The production record's line, below the form's own.
    DialogItem { Text, kNoControlId, "Serial No.:", 15, 227, 40, 8 },
    DialogItem { Text, kSerialControlId, "", 60, 227, 140, 8 },
};

constexpr DialogTemplate kDialog132 { .width = 205, .height = 237, .items = kForm132 };

std::string Decimal(int32_t value)
{
    return std::to_string(value);
}

std::string LowerHex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

} // namespace

DeviceView::DeviceView(SysDoc& document, QWidget* parent)
    : QScrollArea(parent)
    , document_(document)
{
    setObjectName(QStringLiteral("DeviceView"));
    auto* form = new QWidget;
    controls_ = kDialog132.Build(*form);
    setWidget(form);
    document_.AddView(*this);
}

DeviceView::~DeviceView()
{
    document_.RemoveView(*this);
}

std::vector<std::pair<int, std::string>> DeviceView::FieldTexts(const SysDoc& d)
{
    // Sizes and counters show as signed decimals, as the record file keeps them.
    return {
        { 1004, d.deviceInformation },
        { 1005, d.deviceName },
        { 1007, d.filePath },
        { 1020, Decimal(static_cast<int32_t>(d.bufferSize)) },
        { 1021, d.autoContent },
        { 1022, Decimal(d.deviceFuseSize) },
        { 1023, LowerHex(d.bufferSum) },
        { 1034, Decimal(d.failCount) },
        { 1033, Decimal(d.passCount) },
    };
}

// The texts are taken on the thread that changed the document and shown on the GUI thread.
void DeviceView::OnDocumentUpdate()
{
    RunOnGuiThread(this, [this, texts = FieldTexts(document_)] {
        for (const auto& [id, text] : texts)
            static_cast<QLabel*>(controls_.value(id))->setText(FromAnsiLines(text));
    });
}

void DeviceView::SetSerialText(const QString& text)
{
    static_cast<QLabel*>(controls_.value(kSerialControlId))->setText(text.isEmpty() ? QStringLiteral("off") : text);
}

QString DeviceView::ControlText(int id) const
{
    auto* label = qobject_cast<QLabel*>(controls_.value(id));
    return label ? label->text() : QString();
}

} // namespace kvw::ui
