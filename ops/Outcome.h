#pragma once

#include <string>

#include "session/ExchangeResult.h"

namespace kvw {

// How a command ended.
enum class Verdict { Pass, Fail, Cancel };

// What decided a command that did not pass.
enum class Cause {
    None,
    Exchange, // the exchange with the Writer; exchange says how
    SkippedChip, // the chip guard: nothing logged, nothing sent
    NoFile, // no target file is loaded
    Differs, // the chip holds other bytes than the buffer
    Unsettled, // no two readings of a block agreed
    OutOfMemory,
    FirmwareFile, // the firmware update's file cannot be used
    UnknownLoader, // the Writer's loader is of a kind the update does not know
    Declined, // the user answered no
    Refused, // a setting or the production store refused the command before the chip
    NotStored, // the chip's result could not be stored
    BufferFile, // the buffer file cannot be changed or saved
};

// The result of a command above the session: its verdict and what decided it, an exchange with
// the Writer or a cause of its own with its words, and where it happened ("in the second read").
struct [[nodiscard]] Outcome {
    Verdict verdict = Verdict::Pass;
    Cause cause = Cause::None;
    ExchangeResult exchange; // with Cause::Exchange
    std::string text; // the words of any other cause
    std::string where;
    std::string line; // the result line the command logged ("Program =>FAIL"), where it logged one

    bool passed() const { return verdict == Verdict::Pass; }
    bool cancelled() const { return verdict == Verdict::Cancel; }

    static Outcome Passed() { return {}; }
    // A pass, a cancel, or a failure of the exchange.
    static Outcome Of(const ExchangeResult& exchange, std::string where = {});
    static Outcome Failed(Cause cause, std::string text, std::string where = {});
    static Outcome Cancelled(Cause cause, std::string text = "cancelled");
};

// One short line for the user: the exchange's reason or the cause's words, then where; empty
// for a pass.
std::string Reason(const Outcome& outcome);

// "PASS", "FAIL" or "CANCEL".
const char* VerdictText(Verdict verdict);

} // namespace kvw
