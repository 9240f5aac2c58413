#pragma once

#include <QPointer>
#include <QString>
#include <memory>
#include <mutex>
#include <string>

#include "gang/CommandRunner.h"
#include "platform/ProgramFolders.h"
#include "production/ProductionRow.h"
#include "production/ProductionSettings.h"
#include "production/ProductionStore.h"
#include "ui/CommandId.h"
#include "ui/WorkerRuns.h"

class QWidget;

namespace kvw {
class Clock;
struct CommandRow;
class Prompts;
class WriterApp;
} // namespace kvw

namespace kvw::production {
class ProductionRecorder;
class ProductionSetup;
struct RecordedRun;
} // namespace kvw::production

namespace kvw::ui {

class DeviceView;
class FileChooser;
class ProductionReportWindow;

// The production record in the desktop program: every chip operation and auto run recorded
// (and stamped with a serial number when one is set), the "Serial Number..." dialog, the
// Production Report window, and the next number on the device panel. The settings are kept in
// Production.ini in the settings folder, the record in the data folder. The store is opened and
// used on the Writer's worker (and by the production window's Writers), never on the GUI
// thread. A store call can take a round trip to the line's server, up to its connection bound
// when the server does not answer: a recorded command's result waits for it, and the report
// waits for its rows while the window keeps answering.
class ProductionCommands {
public:
    ProductionCommands(const ProgramFolders& folders, WriterApp& app, Clock& clock, FileChooser& files,
        Prompts& prompts, DeviceView& panel, QWidget& owner, WorkerRuns worker);
    ~ProductionCommands();
    ProductionCommands(const ProductionCommands&) = delete;
    ProductionCommands& operator=(const ProductionCommands&) = delete;

    // A recorded command of the table runs on the Writer's worker; ShowRecorded then tells the
    // window on the GUI thread.
    production::RecordedRun RunRecorded(const CommandRow& command);
    void ShowRecorded(const production::RecordedRun& run);

    // The dialogs of the production record; false when the command is none of these.
    bool Run(CommandId command);

    void OnSerialNumber();
    void OnProductionReport();

    ProductionReportWindow* reportWindow() const;

    // What the production window's Writers record their chips through, on their own threads:
    // the store as it stands now and the serial number setting. Empty while no store is open.
    // Only while the worker is idle: it opens the store.
    CommandRunnerFactory GangRecording();

    // The job and the image that the rows name from now on: a file opened, the buffer emptied, a
    // job opened or closed. From the GUI thread, whatever the worker does.
    void SetOrigin(production::RowOrigin origin);

private:
    // On the GUI thread: queues the store's opening on the worker; false when it could not.
    bool OpenStore(const production::ProductionSettings& settings);
    void ChangeStore(const std::string& connection);
    void Tell(const production::RecordedRun& run);
    // On the worker: the run, with the next number found for the panel.
    production::RecordedRun Recorded(production::RecordedRun run);
    production::StoreStatus ReadRows(
        const production::RowFilter& filter, const std::function<void(const production::ProductionRow&)>& visit);
    // On the worker: what the panel's serial line will say.
    void FindNextSerial(const std::optional<production::SerialSetting>& serial);
    void SaveSettings();

    std::string dataFolder_; // Production.db
    std::string settingsFolder_; // Production.ini
    WriterApp& app_;
    Clock& clock_;
    FileChooser& files_;
    Prompts& prompts_;
    DeviceView& panel_;
    QWidget& owner_;
    WorkerRuns worker_;
    production::ProductionSettings settings_; // the GUI thread's
    // Set on the GUI thread, taken by the worker at each recorded command.
    mutable std::mutex originLock_;
    production::RowOrigin origin_;
    production::RowOrigin Origin() const;
    // The worker and the production window's Writers share its store.
    std::unique_ptr<production::ProductionSetup> production_;
    std::unique_ptr<production::ProductionRecorder> recorder_;
    QString nextSerial_; // written on the worker, shown after it
    QString waitingWarning_; // likewise
    QPointer<ProductionReportWindow> report_;
};

} // namespace kvw::ui
