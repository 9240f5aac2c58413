#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ops/OperationCommand.h"
#include "ops/Outcome.h"
#include "production/ProductionRow.h"
#include "production/SerialSetting.h"
#include "session/ImageOverlay.h"

namespace kvw {
class Clock;
class WriterApp;
} // namespace kvw

namespace kvw::production {

class ProductionStore;

using WallClock = std::function<std::chrono::system_clock::time_point()>;

// How a recorded command went.
struct RecordedRun {
    bool ran = false; // false: refused before anything reached the chip
    Outcome outcome; // the command's, or why it was refused
    std::optional<uint64_t> serial;
    std::string notice; // what became of the serial series: new in the store, continued, moved forward
    Outcome row; // a failure when the command's row could not be stored

    // A row that could not be stored fails the command too.
    const Outcome& decisive() const { return row.passed() ? outcome : row; }
};

// Runs one Writer's chip operations and auto runs as the application does, stamping a serial
// number into what program sends when a setting is given, and stores one row for each.
class ProductionRecorder {
public:
    ProductionRecorder(WriterApp& app, ProductionStore& store, Clock& clock, std::string station, WallClock wallClock);
    ~ProductionRecorder();
    ProductionRecorder(const ProductionRecorder&) = delete;
    ProductionRecorder& operator=(const ProductionRecorder&) = delete;

    void SetSerial(std::optional<SerialSetting> setting) { serial_ = std::move(setting); }
    // The job and the image the rows name, until set again (a new file opened, a job closed).
    void SetOrigin(RowOrigin origin) { origin_ = std::move(origin); }
    const std::optional<SerialSetting>& serial() const { return serial_; }

    RecordedRun RunOperation(Operation operation);
    RecordedRun RunAuto();
    // Compare checks the chip as stamped in this run; with a setting and no stamp in this run it
    // leaves the number's bytes out and tells the number it read.
    RecordedRun RunCompare();

private:
    // What a command does with serial numbers: program takes a fresh one, verify checks the
    // chip for the last one stamped, erase wipes it; the others leave it be.
    enum class Stamping { Fresh, Last, Forget, None };
    struct LastStamp {
        uint64_t number;
        ImageOverlay overlay;
    };

    Stamping StampingOf(bool programs, bool erases, bool verifies) const;
    RecordedRun Record(const std::string& kind, Stamping stamping, const std::function<Outcome()>& command);
    // Program runs unless the chip guard or the missing file stops it.
    bool ProgramWouldRun() const;
    // Takes a number from the store and lays it over the image; a refusal when it cannot.
    Outcome Stamp(RecordedRun& run);
    // A check of a chip this run did not stamp, though a setting is given: the chip carries a
    // number of its own.
    bool ChecksAnUnstampedChip() const { return serial_ && !lastStamp_; }
    // "serial number at 0x17F0: 1000", from the chip compare read; empty when it read none.
    std::string SerialReadNote() const;
    // The series' note for this run; a series that continues past the start asked is told once.
    std::string NoticeOf(const SerialSeries& series, const SerialAllocation& allocation);
    void Store(const ProductionRow& row, RecordedRun& run);
    ProductionRow RowOf(const std::string& kind, const RecordedRun& run) const;

    WriterApp& app_;
    ProductionStore& store_;
    Clock& clock_;
    std::string station_;
    WallClock wallClock_;
    std::optional<SerialSetting> serial_;
    RowOrigin origin_;
    std::optional<LastStamp> lastStamp_;
    std::set<std::string> toldContinuing_;
    std::vector<OperationResult> results_;
    std::string firstFailure_;
    std::chrono::system_clock::time_point startedAt_;
    uint64_t startedMs_ = 0;
};

// The host name, which names the station in the record.
std::string StationName();

} // namespace kvw::production
