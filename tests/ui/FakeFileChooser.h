#pragma once

#include <optional>
#include <string>

#include "ui/FileChooser.h"

namespace kvw::test {

// Answers every file dialog with the path set for it, or as cancelled.
class FakeFileChooser final : public ui::FileChooser {
public:
    std::optional<std::string> ChooseFileToOpen(QWidget*) override { return openPath; }
    std::optional<std::string> ChooseFileToSave(QWidget*, const std::string&) override { return savePath; }
    std::optional<std::string> ChooseFirmwareFile(QWidget*) override { return firmwarePath; }
    std::optional<std::string> ChooseJobFile(QWidget*) override { return jobPath; }

    std::optional<std::string> openPath;
    std::optional<std::string> savePath;
    std::optional<std::string> firmwarePath;
    std::optional<std::string> jobPath;
};

} // namespace kvw::test
