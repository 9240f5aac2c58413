/*
 * Edits an optional serial number setting. The constructor fills the fields from the setting
 * passed in, or from a default one, and accept turns them back into a setting through the parser
 * and the chip range check of the production code. The setting held changes only when accept
 * succeeds, so after Cancel or a refused OK the earlier one is still there.
 */
#include "ui/SerialNumberDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <variant>

#include "production/SerialStamp.h"

namespace kvw::ui {
namespace {

using production::SerialFormat;

struct FormatChoice {
    SerialFormat format;
    const char* text;
};

constexpr FormatChoice kFormats[] = {
    { SerialFormat::LittleEndian, "Binary, little endian" },
    { SerialFormat::BigEndian, "Binary, big endian" },
    { SerialFormat::Bcd, "Packed BCD" },
    { SerialFormat::Decimal, "ASCII decimal digits" },
    { SerialFormat::Hexadecimal, "ASCII hexadecimal digits" },
};

} // namespace

SerialNumberDialog::SerialNumberDialog(
    const std::optional<production::SerialSetting>& setting, Chip chip, QWidget* parent)
    : QDialog(parent)
    , stamp_(new QCheckBox(QStringLiteral("Stamp a serial number into each chip programmed")))
    , address_(new QLineEdit)
    , width_(new QSpinBox)
    , format_(new QComboBox)
    , start_(new QLineEdit)
    , step_(new QLineEdit)
    , problem_(new QLabel)
    , chip_(std::move(chip))
    , setting_(setting)
{
    setWindowTitle(QStringLiteral("Serial Number"));
    // With stamping off the fields still show the defaults, ready for when the box is ticked.
    production::SerialSetting shown = setting.value_or(production::SerialSetting {});
    stamp_->setChecked(setting.has_value());
    address_->setText(QString::fromStdString(production::HexText(shown.address)));
    // The range comes before the value, which a spin box clamps to the range in force.
    width_->setRange(1, production::kMaxSerialWidth);
    width_->setValue(shown.width);
    width_->setSuffix(QStringLiteral(" bytes"));
    for (const FormatChoice& choice : kFormats) {
        // The format's name travels as item data and is what accept hands to the parser; the
        // visible text plays no part there.
        format_->addItem(
            QString::fromLatin1(choice.text), QString::fromStdString(production::FormatName(choice.format)));
        if (choice.format == shown.format)
            format_->setCurrentIndex(format_->count() - 1);
    }
    start_->setText(QString::number(shown.start));
    step_->setText(QString::number(shown.step));
    problem_->setStyleSheet(QStringLiteral("color: #c00000"));
    problem_->setWordWrap(true);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Address:"), address_);
    fields->addRow(QStringLiteral("Width:"), width_);
    fields->addRow(QStringLiteral("Format:"), format_);
    fields->addRow(QStringLiteral("Start:"), start_);
    fields->addRow(QStringLiteral("Step:"), step_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &SerialNumberDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SerialNumberDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(stamp_);
    layout->addLayout(fields);
    layout->addWidget(new QLabel(QStringLiteral("Address and start: decimal or 0x hexadecimal. Numbers come from the "
                                                "production store, each one once.")));
    layout->addWidget(problem_);
    layout->addWidget(buttons);

    for (QWidget* field : std::initializer_list<QWidget*> { address_, width_, format_, start_, step_ }) {
        // The toggled signal reports changes only, so the state at the start is set by hand.
        field->setEnabled(stamp_->isChecked());
        connect(stamp_, &QCheckBox::toggled, field, &QWidget::setEnabled);
    }
}

QString SerialNumberDialog::problemText() const
{
    return problem_->text();
}

void SerialNumberDialog::accept()
{
    if (!stamp_->isChecked()) {
        // The fields are not read when stamping is off, so bad text in them cannot hold the dialog
        // open.
        setting_.reset();
        QDialog::accept();
        return;
    }
    // Joins the fields in the order address, width, format, start, step: 0x100 with 4 bytes begins
    // the text as 0x100:4 and the format's name comes next.
    QString text = address_->text().trimmed() + ':' + QString::number(width_->value()) + ':'
        + format_->currentData().toString() + ':' + start_->text().trimmed() + ':' + step_->text().trimmed();
    auto parsed = production::ParseSerialSetting(text.toStdString());
    if (auto* problem = std::get_if<std::string>(&parsed)) {
        problem_->setText(QString::fromStdString(*problem));
        return;
    }
    const auto& chosen = std::get<production::SerialSetting>(parsed);
    // This check needs a parsed setting, so it comes second; an empty text means no objection.
    if (std::string outside = production::ChipRangeProblem(chosen, chip_.name, chip_.size); !outside.empty()) {
        problem_->setText(QString::fromStdString(outside));
        return;
    }
    // Stored before the dialog closes, so that whoever reacts to its accepted signal reads the new
    // setting.
    setting_ = chosen;
    QDialog::accept();
}

} // namespace kvw::ui
