/*
 * Lets the user pick N from nine radio buttons and read the chip's configuration byte for the N
 * picked. The template tables describe the controls, and the constructor ties each radio button to
 * its N through kChoices. Clicks store N in selectedN_, which OnReadConfig passes to the Writer
 * and the caller can read back. The byte read is only displayed; it does not change the choice.
 */
#include "ui/ConfigSettingDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <optional>

#include "session/ConfigRead.h"
#include "ui/DialogTemplate.h"

namespace kvw::ui {
namespace {

using enum DialogItemKind;

constexpr int kReadConfigId = 1029;
constexpr int kReplyId = 1030;

// Pairs a radio button's control id with its N. The ids do not follow N (1010 is 5, 1014 is 0), so
// N cannot be computed from them.
struct SectorChoice {
    int id;
    int32_t n;
};

// Top of the dialog first. Radio buttons that share a parent check one another off, so exactly
// one is checked after a click.
constexpr SectorChoice kChoices[] = {
    { 1013, 8 },
    { 1012, 7 },
    { 1011, 6 },
    { 1010, 5 },
    { 1015, 4 },
    { 1016, 3 },
    { 1017, 2 },
    { 1018, 1 },
    { 1014, 0 },
};

// Each address is 0x10000 less N sectors of 512 bytes: N=8 takes 0x1000 and gives 0xF000. N=0
// shows 0xFFFF, the last address. The radio ids must match kChoices, since the constructor looks
// each one up.
constexpr std::array kControls139 {
    DialogItem { Picture, kNoControlId, ":/res/boot_area.svg", 7, 7, 120, 189 },
    DialogItem { RadioButton, 1013, "N=8 (0xF000h)", 135, 20, 63, 10 },
    DialogItem { RadioButton, 1012, "N=7 (0xF200h)", 135, 35, 63, 10 },
    DialogItem { RadioButton, 1011, "N=6 (0xF400h)", 135, 50, 63, 10 },
    DialogItem { RadioButton, 1010, "N=5 (0xF600h)", 135, 65, 63, 10 },
    DialogItem { RadioButton, 1015, "N=4 (0xF800h)", 135, 80, 63, 10 },
    DialogItem { RadioButton, 1016, "N=3 (0xFA00h)", 135, 95, 63, 10 },
    DialogItem { RadioButton, 1017, "N=2 (0xFC00h)", 135, 110, 64, 10 },
    DialogItem { RadioButton, 1018, "N=1 (0xFE00h)", 135, 125, 64, 10 },
    DialogItem { RadioButton, 1014, "N=0 (0xFFFFh)", 135, 140, 63, 10 },
    DialogItem { GroupBox, kNoControlId, "Configure", 135, 170, 65, 50 },
    DialogItem { Text, kReplyId, "Static", 145, 185, 45, 10 },
    DialogItem { Button, kReadConfigId, "Read Config.", 145, 205, 45, 12 },
    DialogItem { DefaultButton, 1, "OK", 15, 205, 45, 12 },
    DialogItem { Button, 2, "Cancel", 70, 205, 45, 12 },
};

constexpr DialogTemplate kDialog139 {
    .caption = "Config Setting",
    .width = 209,
    .height = 230,
    .items = kControls139,
};

} // namespace

ConfigSettingDialog::ConfigSettingDialog(
    std::string deviceName, int32_t initialN, WriterEngine& engine, QWidget* parent, ExchangeRunner runExchange)
    : TemplateDialog(kDialog139, QStringLiteral("ConfigSettingDialog"), parent)
    , deviceName_(std::move(deviceName))
    , selectedN_(initialN)
    , engine_(engine)
    , runExchange_(std::move(runExchange))
{
    control<QLabel>(kReplyId)->clear(); // no reply yet
    for (const SectorChoice& choice : kChoices) {
        auto* button = control<QRadioButton>(choice.id);
        // setChecked does not emit clicked, so an initialN outside 0 to 8 stays in selectedN_
        // until the user picks a button.
        button->setChecked(choice.n == selectedN_);
        connect(button, &QRadioButton::clicked, this, [this, n = choice.n] { selectedN_ = n; });
    }
    connect(control<QPushButton>(kReadConfigId), &QPushButton::clicked, this, &ConfigSettingDialog::OnReadConfig);
}

void ConfigSettingDialog::OnReadConfig()
{
    std::optional<uint8_t> reply; // none when the read failed or did not run
    // The runner may process window events while it waits, so a second click could otherwise start
    // another exchange or change selectedN_ during this one.
    setEnabled(false); // one exchange at a time
    // The exchange writes to the local reply by reference, so the runner must not return before it
    // has ended. It may run on another thread, so the label is set only afterwards.
    runExchange_([&] {
        uint8_t value = 0;
        if (ReadConfig(engine_, deviceName_, selectedN_, value).ok())
            reply = value;
    });
    setEnabled(true);
    // Shown in decimal: a byte of 0xF8 appears as 248. Without a reply the earlier text stays.
    if (reply)
        control<QLabel>(kReplyId)->setText(QString::number(*reply));
}

} // namespace kvw::ui
