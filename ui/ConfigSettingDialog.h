#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/TemplateDialog.h"

namespace kvw {
class WriterEngine;
}

namespace kvw::ui {

// Runs one exchange with the Writer and returns when it has ended; the desktop program runs it
// on its worker while the window goes on answering.
using ExchangeRunner = std::function<void(const std::function<void()>& exchange)>;

// Dialog 139, "Config Setting": the number N of 512-byte boot sectors, picked with nine radio
// buttons beside a map of the code space, and "Read Config." to ask the Writer for the chip's own.
class ConfigSettingDialog final : public TemplateDialog {
    Q_OBJECT

public:
    // initialN: the document's deviceFuseSize; no button is checked when it is not 0 to 8.
    ConfigSettingDialog(
        std::string deviceName, int32_t initialN, WriterEngine& engine, QWidget* parent = nullptr,
        ExchangeRunner runExchange = [](const std::function<void()>& exchange) { exchange(); });

    // The N shown: the last one clicked, else the one the dialog opened with.
    int32_t selectedN() const { return selectedN_; }

    // "Read Config.": one exchange with the Writer, for the N shown; the reply's first byte goes
    // to control 1030, which keeps its text when there was no command to send.
    void OnReadConfig();

private:
    std::string deviceName_;
    int32_t selectedN_;
    WriterEngine& engine_;
    ExchangeRunner runExchange_;
};

} // namespace kvw::ui
