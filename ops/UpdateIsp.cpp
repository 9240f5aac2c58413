#include "ops/UpdateIsp.h"

#include "document/SysDoc.h"
#include "link/WriterCodes.h"
#include "platform/Progress.h"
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
        , updater_(engine, doc.folders.data)
    {
    }

    Outcome Run();

private:
    struct Step {
        bool (UpdateRun::*run)();
        const char* failure;
    };
    static const Step kSteps[];

    bool ConfirmStart()
    {
        return Agreed(
            engine_.prompts().Confirm({ "Please open file for ISP download", kCaptionIsp, MessageIcon::Information }));
    }

    bool OpenFile()
    {
        std::optional<std::string> path = chooseFile_();
        if (!path)
            return Agreed(false);
        if (updater_.OpenFirmwareFile(*path))
            return true;
        outcome_ = Outcome::Failed(Cause::FirmwareFile, "the firmware file cannot be used", *path);
        return false;
    }

    bool ConfirmChange()
    {
        return Agreed(engine_.prompts().Confirm(
            { "This Process will change Writer code!", kCaptionWarning, MessageIcon::Warning }));
    }

    // A loader it does not know, or a cancel, sends the loader away before the update ends.
    bool EnterLoader()
    {
        ExchangeResult entered = updater_.EnterIsp();
        ExchangeResult queried;
        kind_ = updater_.QueryLoaderKind(queried);
        if (kind_ != LoaderKind::Unknown)
            return true;
        ExchangeResult failure = entered.ok() ? queried : entered;
        outcome_ = failure.ok() ? Outcome::Failed(Cause::UnknownLoader, "the Writer's loader is of no known kind")
                                : Outcome::Of(failure);
        engine_.SetStopToken(std::stop_token {});
        // The update has failed already; a failing leave adds nothing to its reason.
        (void)updater_.LeaveIsp();
        return false;
    }

    // From the erase on the update runs to its end: a half-written firmware is worse than a wait.
    // A loader of kind 2 is only erased; what its erase answers does not decide.
    bool Erase()
    {
        engine_.SetStopToken(std::stop_token {});
        engine_.progress().AllowCancel(false);
        if (kind_ == LoaderKind::Kind2) {
            (void)updater_.EraseFirmwareKind2();
            return true;
        }
        return Passed(updater_.EraseFirmware());
    }

    bool Program()
    {
        return kind_ == LoaderKind::Kind2 || Passed(updater_.ProgramFirmware(updater_.fileName, updater_.firmware));
    }

    // The firmware is in; a leave that goes wrong shows when the Writer is next used.
    bool Leave()
    {
        (void)updater_.LeaveIsp();
        return true;
    }

    bool Passed(const ExchangeResult& result)
    {
        outcome_ = Outcome::Of(result);
        return result.ok();
    }

    bool Agreed(bool agreed)
    {
        if (!agreed)
            outcome_ = Outcome::Cancelled(Cause::Declined, "the user declined");
        return agreed;
    }

    WriterEngine& engine_;
    const FirmwareChooser& chooseFile_;
    IspUpdater updater_;
    LoaderKind kind_ = LoaderKind::Unknown;
    Outcome outcome_;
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

Outcome UpdateRun::Run()
{
    for (const Step& step : kSteps) {
        if (!(this->*step.run)()) {
            if (step.failure && !outcome_.exchange.cancelled())
                engine_.prompts().Show({ step.failure });
            return outcome_;
        }
    }
    return Outcome::Passed();
}

} // namespace

Outcome OnUpdateIsp(SysDoc& doc, WriterEngine& engine, const FirmwareChooser& chooseFile)
{
    doc.log.Add("ISP Update...");
    UpdateRun run(doc, engine, chooseFile);
    Outcome outcome = run.Run();
    // The update's own messages have said why a step other than an exchange failed.
    doc.log.Add(outcome.passed() ? "ISP Update =>PASS" : "ISP Update =>CANCEL",
        outcome.cause == Cause::Exchange ? Reason(outcome) : "");
    return outcome;
}

} // namespace kvw
