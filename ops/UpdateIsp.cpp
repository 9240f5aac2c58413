#include "ops/UpdateIsp.h"

#include "doc/SysDoc.h"
#include "link/WriterCodes.h"
#include "platform/Prompts.h"
#include "session/IspUpdater.h"
#include "session/WriterEngine.h"

namespace kvw {

namespace {

// The update as a sequence of steps; the first that fails shows its message, if it has one,
// and ends the update. Nothing reaches the Writer before the second confirmation.
class UpdateRun {
public:
    UpdateRun(SysDoc& doc, WriterEngine& engine, const FirmwareChooser& chooseFile)
        : engine_(engine)
        , chooseFile_(chooseFile)
        , updater_(engine, doc.programFolder)
    {
    }

    bool Run();

private:
    struct Step {
        bool (UpdateRun::*run)();
        const char* failure;
    };
    static const Step kSteps[];

    bool ConfirmStart()
    {
        return engine_.prompts().Confirm(
            { "Please open file for ISP download", kCaptionIsp, MessageIcon::Information });
    }

    bool OpenFile()
    {
        std::optional<std::string> path = chooseFile_();
        return path && updater_.OpenFirmwareFile(*path);
    }

    bool ConfirmChange()
    {
        return engine_.prompts().Confirm(
            { "This Process will change Writer code!", kCaptionWarning, MessageIcon::Warning });
    }

    // A loader it does not know is sent away before the update ends.
    bool EnterLoader()
    {
        updater_.EnterIsp();
        kind_ = updater_.QueryLoaderKind();
        if (kind_ == LoaderKind::Unknown)
            updater_.LeaveIsp();
        return kind_ != LoaderKind::Unknown;
    }

    // A loader of kind 2 is only erased; what its erase answers does not decide.
    bool Erase()
    {
        if (kind_ == LoaderKind::Kind2) {
            updater_.EraseFirmwareKind2();
            return true;
        }
        return updater_.EraseFirmware() == kLoaderPassed;
    }

    bool Program()
    {
        return kind_ == LoaderKind::Kind2 || updater_.ProgramFirmware(updater_.fileName, updater_.firmware);
    }

    bool Leave()
    {
        updater_.LeaveIsp();
        return true;
    }

    WriterEngine& engine_;
    const FirmwareChooser& chooseFile_;
    IspUpdater updater_;
    LoaderKind kind_ = LoaderKind::Unknown;
};

const UpdateRun::Step UpdateRun::kSteps[] = {
    { &UpdateRun::ConfirmStart, nullptr },
    { &UpdateRun::OpenFile, "ISP Open File Fail!" },
    { &UpdateRun::ConfirmChange, nullptr },
    { &UpdateRun::EnterLoader, nullptr },
    { &UpdateRun::Erase, "ISP Chip Erase Fail!" },
    { &UpdateRun::Program, "ISP Program Fail!" },
    { &UpdateRun::Leave, nullptr },
};

bool UpdateRun::Run()
{
    for (const Step& step : kSteps) {
        if (!(this->*step.run)()) {
            if (step.failure)
                engine_.prompts().Show({ step.failure });
            return false;
        }
    }
    return true;
}

} // namespace

bool OnUpdateIsp(SysDoc& doc, WriterEngine& engine, const FirmwareChooser& chooseFile)
{
    doc.AddLogLine("ISP Update...");
    bool passed = UpdateRun(doc, engine, chooseFile).Run();
    doc.AddLogLine(passed ? "ISP Update =>PASS" : "ISP Update =>CANCEL");
    return passed;
}

} // namespace kvw
