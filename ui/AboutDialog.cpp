/*
 * Builds the about box from a constant layout table, then fills the labels the table leaves empty
 * with the firmware text and with version numbers parsed from the program version. The table's ids
 * are the link between the two steps, so the controls must be built before any text is set. When
 * folder text is given, a further label is added underneath and the dialog grows to hold it.
 */
#include "ui/AboutDialog.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <array>
#include <cstdio>

#include "ui/AnsiText.h"
#include "ui/DialogTemplate.h"
#include "ui/DialogUnits.h"
#include "ui/ProgramVersion.h"

namespace kvw::ui {
namespace {

using enum DialogItemKind;

// Ids of the labels filled at run time; each must keep a Text row in the table below.
constexpr int kFirmwareId = 1034;
constexpr int kBuildId = 1035;
constexpr int kVersionId = 1037;

constexpr std::array kControls100 {
    DialogItem { Icon, kNoControlId, ":/res/kvw7310.svg", 13, 13, 20, 20 },
    DialogItem { Text, kNoControlId, "KVW7310  Software  Version : ", 43, 13, 101, 8 },
    DialogItem { Text, kVersionId, "", 147, 13, 53, 8 },
    DialogItem { Text, kNoControlId, "Build", 43, 25, 21, 8 },
    DialogItem { Text, kBuildId, "", 69, 24, 134, 8 },
    DialogItem { Text, kFirmwareId, "", 43, 37, 136, 8 },
    DialogItem { Text, kNoControlId, "Kelvora Writers device programmer", 43, 53, 163, 10 },
    DialogItem { Text, kNoControlId, "Copyright (C) Kelvora", 43, 69, 105, 10 },
    DialogItem { DefaultButton, kOkId, "OK", 159, 94, 50, 14 },
};

// The size is in dialog units, not pixels, and the height also marks where the folder list begins.
constexpr DialogTemplate kDialog100 {
    .caption = "About KVW7310",
    .width = 216,
    .height = 115,
    .fontFamily = "新細明體",
    .pointSize = 9,
    .items = kControls100,
};

struct VersionNumbers {
    // The zeros stay for parts the text lacks, so "1.2" becomes 1, 2, 0, 0.
    unsigned part[4] = { 0, 0, 0, 0 };
};

VersionNumbers Split(const char* versionText)
{
    VersionNumbers numbers;
    // Scanning stops at the first part that does not match and leaves the rest untouched.
    std::sscanf(versionText, "%u.%u.%u.%u", &numbers.part[0], &numbers.part[1], &numbers.part[2], &numbers.part[3]);
    return numbers;
}

} // namespace

AboutDialog::AboutDialog(const std::string& firmwareVersionText, const std::string& foldersText, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutDialog"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Must come before the lookups below. Their static casts rely on the table: Text rows have to
    // become QLabel and the OK row a QPushButton.
    controls_ = kDialog100.Build(*this);
    static_cast<QLabel*>(controls_.value(kFirmwareId))->setText(FromAnsi(firmwareVersionText));
    static_cast<QLabel*>(controls_.value(kVersionId))->setText(VersionOf(kProgramVersion));
    static_cast<QLabel*>(controls_.value(kBuildId))->setText(BuildOf(kProgramVersion));
    connect(static_cast<QPushButton*>(controls_.value(kOkId)), &QPushButton::clicked, this, &QDialog::accept);
    if (!foldersText.empty())
        AddFolders(foldersText);
}

// The folders go under the dialog's own controls, which keep their places.
void AboutDialog::AddFolders(const std::string& foldersText)
{
    constexpr int kMargin = 13;
    // Trimming removes a trailing newline, which would otherwise show as an empty last line.
    auto* folders = new QLabel(FromAnsi(foldersText).trimmed(), this);
    folders->setObjectName(QStringLiteral("folders"));
    // Plain text keeps characters such as < or & in a path from being read as markup.
    folders->setTextFormat(Qt::PlainText);
    folders->setTextInteractionFlags(Qt::TextSelectableByMouse);
    DialogUnits units(font());
    // The old bottom edge, 115 units down, is below the lowest control, the OK button, which ends
    // at 94 + 14 = 108.
    const int top = units.ToPixelsY(kDialog100.height);
    folders->move(units.ToPixelsX(kMargin), top);
    folders->adjustSize();
    // Needs the label's final size, so it follows adjustSize. The dialog never gets narrower than
    // before, and the integer division leaves 6 units below the text.
    setFixedSize(std::max(width(), folders->width() + 2 * units.ToPixelsX(kMargin)),
        top + folders->height() + units.ToPixelsY(kMargin / 2));
}

QString AboutDialog::ControlText(int id) const
{
    // The checked cast gives null for an unknown id and for controls that are not labels, such as
    // the OK button, so both return an empty string.
    auto* label = qobject_cast<QLabel*>(controls_.value(id));
    return label ? label->text() : QString();
}

QString AboutDialog::VersionOf(const char* versionText)
{
    VersionNumbers v = Split(versionText);
    return QStringLiteral("%1.%2").arg(v.part[0]).arg(v.part[1]);
}

QString AboutDialog::BuildOf(const char* versionText)
{
    VersionNumbers v = Split(versionText);
    return QStringLiteral("%1.%2.%3.%4").arg(v.part[0]).arg(v.part[1]).arg(v.part[2]).arg(v.part[3]);
}

} // namespace kvw::ui
