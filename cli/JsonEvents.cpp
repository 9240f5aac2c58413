/*
 * Turns what happens in a run into JSON objects, one to a line, and writes a production row in the
 * same form. Log lines and results are built as they come, and each result is also counted under
 * its port. The summary reports those counts, so it belongs after the last result. One mutex
 * guards both the counts and the output stream, and each event reaches the stream through Write,
 * which takes that mutex itself.
 */
#include "cli/JsonEvents.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "production/RowFields.h"

namespace kvw::cli {

namespace {

// Fields in the order a reader expects them: the event's name first.
using Json = nlohmann::ordered_json;

// The switch has no default, so a compiler that warns about unhandled enumerators can point at a
// Failure added later; until it is given a word here, it comes out as an empty kind.
const char* FailureKind(Failure failure)
{
    switch (failure) {
    case Failure::None:
        return "none";
    case Failure::NoEcho:
        return "no-echo";
    case Failure::NoReply:
        return "no-reply";
    case Failure::CameShort:
        return "came-short";
    case Failure::LineGone:
        return "line-gone";
    case Failure::PacketMissing:
        return "packet-missing";
    case Failure::PacketMalformed:
        return "packet-malformed";
    case Failure::WrongStatus:
        return "wrong-status";
    case Failure::SumsDiffer:
        return "sums-differ";
    case Failure::BufferUnavailable:
        return "buffer-unavailable";
    case Failure::Cancelled:
        return "cancelled";
    }
    return "";
}

// ReasonKind never asks for the word of Cause::Exchange, because it gives the failure of the
// exchange instead.
const char* CauseKind(Cause cause)
{
    switch (cause) {
    case Cause::None:
        return "none";
    case Cause::Exchange:
        return "exchange";
    case Cause::SkippedChip:
        return "skipped-chip";
    case Cause::NoFile:
        return "no-file";
    case Cause::Differs:
        return "differs";
    case Cause::Unsettled:
        return "unsettled";
    case Cause::OutOfMemory:
        return "out-of-memory";
    case Cause::FirmwareFile:
        return "firmware-file";
    case Cause::UnknownLoader:
        return "unknown-loader";
    case Cause::Declined:
        return "declined";
    case Cause::Refused:
        return "refused";
    case Cause::NotStored:
        return "not-stored";
    case Cause::BufferFile:
        return "buffer-file";
    }
    return "";
}

// A column's text as the JSON value of its type: a number, or null where it has none.
Json FieldValue(const production::RowColumn& column, const production::SqlValue& field)
{
    // A field without a value becomes null, which keeps it apart from an empty text.
    if (!field)
        return nullptr;
    if (column.IsText())
        return *field;
    int64_t number = 0;
    // Works on the character range alone, whatever the locale; the text "1042" becomes the number
    // 1042, written without quotes.
    std::from_chars(field->data(), field->data() + field->size(), number);
    return number;
}

} // namespace

std::string ReasonKind(const Outcome& outcome)
{
    // An exchange that got no reply reads "no-reply" rather than the bare "exchange", while the
    // other causes speak for themselves.
    return outcome.cause == Cause::Exchange ? FailureKind(outcome.exchange.kind) : CauseKind(outcome.cause);
}

void JsonEvents::Line(const std::string& port, const std::string& text)
{
    Write(Json { { "event", "line" }, { "port", port }, { "text", text } }.dump());
}

void JsonEvents::Result(const std::string& port, const std::string& command, const Outcome& outcome,
    std::optional<uint64_t> serial, uint64_t durationMs)
{
    Json event { { "event", "result" }, { "port", port }, { "command", command },
        { "result", VerdictText(outcome.verdict) } };
    // A passed result has no reason member, and serial is likewise left out when there is none, so
    // a reader must treat both as optional.
    if (!outcome.passed())
        event["reason"] = Json { { "kind", ReasonKind(outcome) }, { "text", Reason(outcome) } };
    if (serial)
        event["serial"] = *serial;
    event["duration_ms"] = durationMs;
    {
        // The lock ends with this block because Write takes mutex_ again; still holding it there
        // would have this thread wait for itself.
        std::lock_guard lock(mutex_);
        Tally& tally = tallies_[port];
        // Each result adds to exactly one count: a pass, a cancelled run and a failure on one port
        // leave 1, 1 and 1.
        ++(outcome.passed() ? tally.passed : outcome.cancelled() ? tally.cancelled : tally.failed);
    }
    Write(event.dump());
}

void JsonEvents::Summary(const std::vector<std::string>& ports)
{
    Json counts = Json::object();
    {
        std::lock_guard lock(mutex_);
        // The caller's list decides which ports appear and in what order. A port that had no
        // result still gets an entry, its tally being created on the spot.
        for (const std::string& port : ports) {
            const Tally& tally = tallies_[port];
            counts[port]
                = Json { { "passed", tally.passed }, { "failed", tally.failed }, { "cancelled", tally.cancelled } };
        }
    }
    Write(Json { { "event", "summary" }, { "ports", counts } }.dump());
}

void JsonEvents::Write(const std::string& json)
{
    std::lock_guard lock(mutex_);
    // Text, line break and flush happen under one lock, so events from several threads cannot mix
    // within a line.
    out_ << json << "\n" << std::flush;
}

void WriteJsonRow(const production::ProductionRow& row, std::ostream& out)
{
    std::vector<production::SqlValue> fields = production::FieldsOf(row);
    Json object = Json::object();
    for (size_t i = 0; i < fields.size(); ++i) {
        // Fields and columns are paired by position alone, so FieldsOf and RowColumns must keep
        // the same order, or values would appear under the wrong names.
        const production::RowColumn& column = production::RowColumns()[i];
        object[column.name] = FieldValue(column, fields[i]);
    }
    out << object.dump() << "\n";
}

} // namespace kvw::cli
