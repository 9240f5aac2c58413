#pragma once

#include "app/CommandTable.h"

namespace kvw::ui {

// The numbers of the program's commands: menu items and tool bar buttons carry them, the string
// table is keyed by them. Those of the Writer's commands come from the command table.
enum class CommandId : int {
    FileNew = 57600,
    FileOpen = 57601,
    AppExit = 57665,
    AppAbout = 57664,
    EditCopy = 57634,
    EditCut = 57635,
    EditPaste = 57637,
    EditUndo = 57643,
    ViewToolBar = 59392,
    ViewStatusBar = 59393,
    AutoRunFunctions = DesktopNumber("auto"),
    ProgramMcu = DesktopNumber("program"),
    EraseMcu = DesktopNumber("erase"),
    BookSectorSetting = 32782,
    ReadMcu = DesktopNumber("read"),
    EditBuffer = 32785,
    SelectIc = 32788,
    ProtectMcuCode = DesktopNumber("security"),
    CheckMcuClear = DesktopNumber("blank"),
    CheckMcuData = DesktopNumber("verify"),
    EditAuto = 32804,
    SendCodeToWriter = DesktopNumber("transfer"),
    UpdateIsp = 32807,
    SaveBufferData = 32808,
    Connect = DesktopNumber("connect"),
    CycleTest = 32811,
    SetupUsb = 32813,
    CompareMcu = DesktopNumber("compare"),
    Production = 32815,
    // The production record's own commands, beside the program's.
    SerialNumber = 32830,
    ProductionReport = 32831,
    OpenJob = 32832, // a production job, run in the production window's operator mode
};

// COM port n has the command kComPortCommandBase + n; the frame handles ports 1 to 32.
inline constexpr int kComPortCommandBase = 36864;
inline constexpr int kLastComPort = 32;

} // namespace kvw::ui
