#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>
#include <string>

#include "production/SerialSetting.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace kvw::ui {

// Setting > "Serial Number...": whether and how each program stamps a serial number. The fields
// take input only while stamping is on. OK keeps the dialog open, saying why, while the fields do
// not make a setting or put the number outside the chip.
class SerialNumberDialog final : public QDialog {
    Q_OBJECT

public:
    // The chip selected, whose range the number must lie in; a size of 0 checks nothing.
    struct Chip {
        std::string name;
        uint32_t size = 0;
    };

    SerialNumberDialog(const std::optional<production::SerialSetting>& setting, Chip chip, QWidget* parent);

    // The setting chosen: nothing when stamping is off.
    const std::optional<production::SerialSetting>& setting() const { return setting_; }

    void accept() override;

    QCheckBox* stampBox() const { return stamp_; }
    QLineEdit* addressEdit() const { return address_; }
    QSpinBox* widthBox() const { return width_; }
    QComboBox* formatBox() const { return format_; }
    QLineEdit* startEdit() const { return start_; }
    QLineEdit* stepEdit() const { return step_; }
    QString problemText() const;

private:
    QCheckBox* stamp_;
    QLineEdit* address_;
    QSpinBox* width_;
    QComboBox* format_;
    QLineEdit* start_;
    QLineEdit* step_;
    QLabel* problem_;
    Chip chip_;
    std::optional<production::SerialSetting> setting_;
};

} // namespace kvw::ui
