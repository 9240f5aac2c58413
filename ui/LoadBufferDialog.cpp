#include "ui/LoadBufferDialog.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <array>

#include "ui/AnsiText.h"
#include "ui/DialogTemplate.h"

namespace kvw::ui {
namespace {

using enum DialogItemKind;

constexpr int kAddressId = 1023;
constexpr int kFileNameId = 1025;
constexpr int kAllZeroId = 1026;
constexpr int kAllFullId = 1027;
constexpr int kDontCareId = 1028;

struct FillOption {
    int id;
    BufferFill fill;
};

// Radio buttons that share a parent check one another off, so exactly one stays checked.
constexpr FillOption kFillOptions[] = {
    { kAllZeroId, BufferFill::AllZero },
    { kAllFullId, BufferFill::AllFull },
    { kDontCareId, BufferFill::DontCare },
};

constexpr std::array kControls148 {
    DialogItem { Text, kNoControlId, "Target File Name:", 10, 10, 62, 8 },
    DialogItem { Text, kFileNameId, "", 76, 10, 114, 8 },
    DialogItem { Text, kNoControlId, "Form Buffer Address:", 10, 27, 70, 8 },
    DialogItem { Edit, kAddressId, "0x0000", 82, 25, 50, 12 },
    DialogItem { Text, kNoControlId, "H", 135, 27, 8, 8 },
    DialogItem { GroupBox, kNoControlId, "Buffer Initial Data", 10, 44, 180, 58 },
    DialogItem { RadioButton, kAllZeroId, "All Zero (0x00h)", 20, 57, 90, 10 },
    DialogItem { RadioButton, kAllFullId, "All Full (0xFFh)", 20, 71, 90, 10 },
    DialogItem { RadioButton, kDontCareId, "Don't Care", 20, 85, 90, 10 },
    DialogItem { DefaultButton, 1, "OK", 40, 110, 50, 14 },
    DialogItem { Button, 2, "Cancel", 110, 110, 50, 14 },
};

constexpr DialogTemplate kDialog148 {
    .caption = "Load & Buffer Setting",
    .width = 200,
    .height = 132,
    .items = kControls148,
};

} // namespace

LoadBufferDialog::LoadBufferDialog(std::string path, QWidget* parent)
    : TemplateDialog(kDialog148, QStringLiteral("LoadBufferDialog"), parent)
    , path_(std::move(path))
{
    QString shownPath = QFile::decodeName(QByteArray::fromStdString(path_));
    control<QLabel>(kFileNameId)->setText(QFileInfo(shownPath).fileName());
    control<QLabel>(kFileNameId)->setToolTip(shownPath);
    control<QRadioButton>(kAllFullId)->setChecked(true);
}

OpenRequest LoadBufferDialog::Request() const
{
    OpenRequest request { .path = path_, .startAddressText = ToAnsi(control<QLineEdit>(kAddressId)->text()) };
    for (const FillOption& option : kFillOptions)
        if (control<QRadioButton>(option.id)->isChecked())
            request.fill = option.fill;
    return request;
}

} // namespace kvw::ui
