#pragma once

#include <optional>
#include <string>

class QWidget;

namespace kvw::ui {

// Where the file commands ask for a file: a full path in the file system's encoding, or
// nothing when the user cancels.
class FileChooser {
public:
    virtual ~FileChooser() = default;

    // A target file to load: binary or Intel HEX.
    virtual std::optional<std::string> ChooseFileToOpen(QWidget* parent) = 0;

    // A binary file to write; defaultName, when not empty, is offered as the file's name.
    virtual std::optional<std::string> ChooseFileToSave(QWidget* parent, const std::string& defaultName) = 0;

    // A firmware file for the Writer: Intel HEX or binary.
    virtual std::optional<std::string> ChooseFirmwareFile(QWidget* parent) = 0;

    // A production job: NAME.kvwjob.
    virtual std::optional<std::string> ChooseJobFile(QWidget* parent) = 0;
};

} // namespace kvw::ui
