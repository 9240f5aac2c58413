#pragma once

#include <QPointer>
#include <memory>
#include <string>

#include "platform/ProgramFolders.h"
#include "production/ProductionSettings.h"
#include "ui/CommandId.h"

class QWidget;

namespace kvw {
class Clock;
class Prompts;
class WriterApp;
} // namespace kvw

namespace kvw::production {
class ProductionDatabase;
class ProductionRecorder;
struct RecordedRun;
} // namespace kvw::production

namespace kvw::ui {

class DeviceView;
class FileChooser;
class ProductionReportWindow;

// The production record in the desktop program: every chip operation and auto run recorded
// (and stamped with a serial number when one is set), the "Serial Number..." dialog, the
// Production Report window, and the next number on the device panel. The settings are kept in
// Production.ini in the settings folder, the record in the data folder.
class ProductionCommands {
public:
    ProductionCommands(const ProgramFolders& folders, WriterApp& app, Clock& clock, FileChooser& files,
        Prompts& prompts, DeviceView& panel, QWidget& owner);
    ~ProductionCommands();
    ProductionCommands(const ProductionCommands&) = delete;
    ProductionCommands& operator=(const ProductionCommands&) = delete;

    // The chip operations and the auto run are recorded: RunRecorded runs one on the Writer's
    // worker, ShowRecorded then tells the window on the GUI thread.
    bool Records(CommandId command) const;
    production::RecordedRun RunRecorded(CommandId command);
    void ShowRecorded(const production::RecordedRun& run);

    // The dialogs of the production record; false when the command is none of these.
    bool Run(CommandId command);

    void OnSerialNumber();
    void OnProductionReport();

    ProductionReportWindow* reportWindow() const;

private:
    void OpenStore();
    void ChangeStore(const std::string& connection);
    void Tell(const production::RecordedRun& run);
    void ShowNextSerial();
    void SaveSettings();

    std::string dataFolder_; // Production.db
    std::string settingsFolder_; // Production.ini
    WriterApp& app_;
    Clock& clock_;
    FileChooser& files_;
    Prompts& prompts_;
    DeviceView& panel_;
    QWidget& owner_;
    production::ProductionSettings settings_;
    std::unique_ptr<production::ProductionDatabase> database_;
    std::unique_ptr<production::ProductionRecorder> recorder_;
    QPointer<ProductionReportWindow> report_;
};

} // namespace kvw::ui
