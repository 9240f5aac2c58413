#pragma once

#include <functional>
#include <string>

#include "ui/CommandId.h"
#include "ui/ConfigSettingDialog.h"

class QWidget;

namespace kvw {
class Prompts;
class SysDoc;
class WriterEngine;
struct CompareRecord;
} // namespace kvw

namespace kvw::ui {

class FileChooser;

// The commands that ask the user in a window before the core does the work: Open, New, Save
// Buffer Data, Select IC, Edit Auto, Book Sector Setting and Update(ISP). Their dialogs live for
// one command. Edit Buffer opens an editor window that lives until the user closes it, with the
// chip's image of the last compare.
class DialogCommands {
public:
    // owner: the main window, over which the dialogs open.
    DialogCommands(
        SysDoc& document, WriterEngine& engine, const CompareRecord& compare, FileChooser& files, Prompts& prompts,
        QWidget& owner, ExchangeRunner runExchange = [](const std::function<void()>& exchange) { exchange(); });

    // False when the command is none of these.
    bool Run(CommandId command);

    // The file Open loaded, or empty after New: what the rows name as the buffer's image.
    std::function<void(const std::string& imagePath)> imageLoaded;

    void OnFileOpen();
    void OnFileNew();
    void OnSaveBufferData();
    void OnSelectIc();
    void OnEditAuto();
    void OnBookSectorSetting();
    void OnUpdateIsp();
    void OnEditBuffer();

private:
    SysDoc& document_;
    WriterEngine& engine_;
    const CompareRecord& compare_;
    FileChooser& files_;
    Prompts& prompts_;
    QWidget& owner_;
    ExchangeRunner runExchange_;
};

} // namespace kvw::ui
