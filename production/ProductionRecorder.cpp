/*
 * Wraps a Writer's commands so that one which tried something on the chip is put on record as a
 * row. The public run methods work out what a command does with serial numbers and hand it to
 * Record, which checks the store, takes a number when the command programs, lays the stamp over
 * the image, runs the command and stores the row. Meanwhile the app's listener gathers the steps'
 * results and the first failure for that row. The last stamp outlives its command, so a later
 * verify or compare can check against it. The commands share these fields without a lock, so they
 * must run one at a time.
 */
#include "production/ProductionRecorder.h"

#include <filesystem>
#include <stop_token>

#include "app/CommandTable.h"
#include "app/WriterApp.h"
#include "document/SysDoc.h"
#include "ops/AutoRun.h"
#include "platform/Clock.h"
#include "platform/HostName.h"
#include "production/ProductionStore.h"
#include "production/RowId.h"
#include "production/SerialStamp.h"
#include "production/UtcTime.h"
#include "session/WriterEngine.h"

namespace kvw::production {

namespace {

// An operation that is no auto step gives 0, which masks to nothing, so RunAuto takes it as not in
// the set.
int32_t BitOf(Operation operation)
{
    for (const AutoStep& step : kAutoSteps) {
        if (step.operation == operation)
            return step.bit;
    }
    return 0;
}

// The document keeps the path with the line feed the panel shows it with.
std::string FileNameOf(const std::string& filePath)
{
    std::string path = filePath;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
        path.pop_back();
    return std::filesystem::path(path).filename().string();
}

} // namespace

ProductionRecorder::ProductionRecorder(
    WriterApp& app, ProductionStore& store, Clock& clock, std::string station, WallClock wallClock)
    : app_(app)
    , store_(store)
    , clock_(clock)
    , station_(std::move(station))
    , wallClock_(std::move(wallClock))
{
    app_.onOperationResult = [this](std::optional<Operation> operation, const Outcome& outcome) {
        const char* name = operation ? CommandOf(*operation).name : CommandDoing(CommandAction::Compare).name;
        results_.push_back({ name, outcome.verdict });
        // The operation and the reason, worded apart from the line, group alike failures in the
        // report (the line carries the chip's sum).
        if (!outcome.passed() && firstFailure_.empty())
            firstFailure_ = std::string(name) + ": " + Reason(outcome);
    };
}

// The listener holds this object's address and the app outlives the recorder, so a result reported
// later would reach a dead object if it stayed.
ProductionRecorder::~ProductionRecorder()
{
    app_.onOperationResult = nullptr;
}

bool ProductionRecorder::ProgramWouldRun() const
{
    const SysDoc& doc = app_.doc();
    return !IsSkippedChip(doc.settings->deviceName) && doc.settings->bufferSize != 0;
}

// The setting is checked against the document before the store is asked, so one that cannot fit
// uses up no number. A number that turns out not to fit its field is already allocated by then,
// and nothing here hands it back.
Outcome ProductionRecorder::Stamp(RecordedRun& run)
{
    const SysDoc& doc = app_.doc();
    std::string unfit = StampProblem(*serial_, doc);
    if (!unfit.empty())
        return Outcome::Failed(Cause::Refused, unfit);
    // A stop of the command ends its wait for the line's server too.
    const std::stop_token& stop = app_.engine().stopToken();
    if (stop.stop_requested())
        return Outcome::Failed(Cause::Refused, "no serial number could be had: stopped");
    // Lives only as long as this call: its destructor takes the callback off again, so a stop
    // during the command itself does not come through here. If the stop came just after the check
    // above, the callback runs at once, on this thread.
    std::stop_callback release(stop, [this] { store_.ReleaseWaiting(); });
    SerialSeries series = SeriesOf(*serial_, doc.settings->deviceName);
    auto allocated = store_.AllocateSerial(series);
    if (!allocated.ok())
        return Outcome::Failed(Cause::Refused, "no serial number could be had: " + allocated.text());
    uint64_t number = allocated.value().number;
    run.notice = NoticeOf(series, allocated.value());
    auto overlay = StampOverlay(*serial_, number, doc);
    if (!overlay)
        return Outcome::Failed(Cause::Refused, "serial number " + std::to_string(number) + " does not fit the stamp");
    lastStamp_ = LastStamp { number, std::move(*overlay) };
    return Outcome::Passed();
}

std::string ProductionRecorder::NoticeOf(const SerialSeries& series, const SerialAllocation& allocation)
{
    // Only a continued series gets as far as the insert, whose second is false for a name already
    // there. So that note comes once per series name for this recorder's life, while the other
    // moves are told each time.
    if (allocation.move == SeriesMove::Continued && !toldContinuing_.insert(series.name).second)
        return {};
    return SeriesNote(series, allocation);
}

// The order is the precedence. An auto run that erases, programs and verifies is Fresh; if the
// chip guard or an empty buffer stops program, no number is spent and the same set gives Forget.
// Erase with verify is Forget too, so that verify runs without a stamp.
ProductionRecorder::Stamping ProductionRecorder::StampingOf(bool programs, bool erases, bool verifies) const
{
    if (programs && ProgramWouldRun())
        return Stamping::Fresh;
    if (erases)
        return Stamping::Forget;
    return verifies ? Stamping::Last : Stamping::None;
}

RecordedRun ProductionRecorder::RunOperation(Operation operation)
{
    Stamping stamping
        = StampingOf(operation == Operation::Program, operation == Operation::Erase, operation == Operation::Verify);
    bool unstamped = operation == Operation::Verify && ChecksAnUnstampedChip();
    RecordedRun run = Record("operation", stamping, [&] { return app_.RunOperation(operation); });
    if (unstamped && run.outcome.verdict == Verdict::Fail)
        run.notice = "verify: the chip's sum takes in its serial number at " + HexText(serial_->address)
            + ", which this run did not stamp, so it cannot match the buffer's; compare checks the chip leaving "
              "the number out";
    return run;
}

RecordedRun ProductionRecorder::RunCompare()
{
    bool unstamped = ChecksAnUnstampedChip();
    if (unstamped)
        app_.engine().SetUncompared({ serial_->address, static_cast<uint32_t>(serial_->width) });
    RecordedRun run = Record("compare", Stamping::Last, [&] { return app_.OnCompareMcu(); });
    // The engine keeps the range until told otherwise, so it is cleared even when Record refused;
    // left in place, a later compare would skip those bytes on a stamped chip. The range and the
    // stamp's overlay never apply together, as the range is set only when there is no last stamp.
    app_.engine().SetUncompared({});
    if (unstamped && run.ran)
        run.notice = SerialReadNote();
    return run;
}

std::string ProductionRecorder::SerialReadNote() const
{
    const std::vector<uint8_t>& chip = app_.lastCompare.chipImage;
    // Summed in 64 bits so that a high address cannot wrap round and pass the check. A 4-byte
    // number at 0x17F0 ends at 0x17F4, so the image read must hold at least that many bytes.
    uint64_t end = uint64_t { serial_->address } + static_cast<uint64_t>(serial_->width);
    if (end > chip.size())
        return {};
    std::vector<uint8_t> bytes(chip.begin() + serial_->address, chip.begin() + static_cast<std::ptrdiff_t>(end));
    std::string place = "serial number at " + HexText(serial_->address) + ": ";
    if (std::optional<uint64_t> number = DecodeSerial(bytes, serial_->format))
        return place + std::to_string(*number);
    std::string hex;
    for (uint8_t byte : bytes)
        hex += (hex.empty() ? "" : " ") + HexText(byte).substr(2);
    return place + "none in " + FormatName(serial_->format) + " (the chip holds " + hex + ")";
}

RecordedRun ProductionRecorder::RunAuto()
{
    int32_t set = app_.doc().settings->autoFunction;
    Stamping stamping = StampingOf((set & BitOf(Operation::Program)) != 0, (set & BitOf(Operation::Erase)) != 0,
        (set & BitOf(Operation::Verify)) != 0);
    return Record("auto", stamping, [&] { return app_.OnAutoRunFunctions(); });
}

RecordedRun ProductionRecorder::Record(
    const std::string& kind, Stamping stamping, const std::function<Outcome()>& command)
{
    RecordedRun run;
    // A store that cannot take the row refuses the command before the chip.
    if (StoreStatus ready = store_.Ready(); !ready.ok()) {
        run.outcome = Outcome::Failed(Cause::Refused, "the production record cannot be used: " + ready.text());
        return run;
    }
    results_.clear();
    firstFailure_.clear();
    startedAt_ = wallClock_();
    startedMs_ = clock_.NowMs();
    // Dropped before the command rather than after it succeeds: a program or erase that breaks off
    // leaves a chip that may no longer bear the old number.
    if (stamping == Stamping::Fresh || stamping == Stamping::Forget)
        lastStamp_.reset();
    if (stamping == Stamping::Fresh && serial_) {
        run.outcome = Stamp(run);
        // A run refused here returns with ran still false, before the chip is touched, and leaves
        // no row.
        if (!run.outcome.passed())
            return run;
    }
    if (lastStamp_ && (stamping == Stamping::Fresh || stamping == Stamping::Last)) {
        run.serial = lastStamp_->number;
        app_.engine().SetSentOverlay(lastStamp_->overlay);
    }
    run.ran = true;
    run.outcome = command();
    // The overlay belongs to this one command; left set, the next one without a stamp would still
    // work with this number.
    app_.engine().SetSentOverlay({});
    // Nothing tried (the chip guard, an empty auto run) touched a chip: no row.
    if (!results_.empty())
        Store(RowOf(kind, run), run);
    return run;
}

ProductionRow ProductionRecorder::RowOf(const std::string& kind, const RecordedRun& run) const
{
    const SysDoc& doc = app_.doc();
    ProductionRow row;
    row.id = NewRowId();
    row.timeUtc = UtcTimestamp(startedAt_);
    row.station = station_;
    // A Writer opened by its device path (one of a gang's, say) has no COM number to go by.
    row.port = app_.engine().pinnedDevice().value_or("COM" + std::to_string(doc.settings->comPort));
    row.firmwareVersion = app_.firmwareVersionText;
    row.chip = doc.settings->deviceName;
    row.fileName = doc.settings->bufferSize == 0 ? "" : FileNameOf(doc.settings->filePath);
    row.fileSize = doc.settings->bufferSize;
    row.checksum = doc.settings->bufferSum;
    row.configValue = doc.settings->deviceFuseSize;
    row.kind = kind;
    row.operations = results_;
    row.result = run.outcome.verdict;
    // Measured up to this call, so the row has to be built straight after the command. The
    // duration comes from clock_ and the start time from wallClock_, so setting the wall clock
    // during a run does not bend the duration.
    row.durationMs = clock_.NowMs() - startedMs_;
    // A failure of no step the listener heard of is the run's own.
    row.failureReason = row.passed() ? "" : firstFailure_.empty() ? Reason(run.outcome) : firstFailure_;
    row.serial = run.serial;
    // A buffer emptied since (new) holds no image the origin names.
    row.origin = origin_;
    if (doc.settings->bufferSize == 0)
        row.origin.imageSha256.clear();
    return row;
}

// The command's own outcome stays as it was, since the chip may be good; the failure goes into
// run.row, which decisive() puts first.
void ProductionRecorder::Store(const ProductionRow& row, RecordedRun& run)
{
    StoreStatus stored = store_.Append(row);
    if (!stored.ok())
        run.row = Outcome::Failed(Cause::NotStored, "the production record could not store this run: " + stored.text());
}

std::string StationName()
{
    return HostName().value_or("unknown");
}

} // namespace kvw::production
