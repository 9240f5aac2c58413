#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "sim/WriterSim.h"

namespace kvw::test {

// The exchanges of the program with the Writer, each driven through its command.
enum class Exchange {
    Connect,
    Erase,
    BlankCheck,
    Security,
    Program,
    Verify,
    Transfer,
    Read,
    ConfigRead,
    FirmwareUpdate,
};

const char* ExchangeName(Exchange exchange);

// Test names and failure output show the exchange by name.
inline void PrintTo(Exchange exchange, std::ostream* out)
{
    *out << ExchangeName(exchange);
}

// One byte of an exchange as the line carried it.
struct LineByte {
    bool fromWriter = false;
    uint8_t value = 0;
};

struct RunResult {
    bool connected = false; // the connection before the exchange was accepted (always, for Connect)
    bool failed = false; // the exchange ended with its FAIL or CANCEL
    // The exchange's waits for the Writer that ran out, in total, on the injected clock: what a
    // dead line costs the program, whatever the load of the machine that runs the test.
    int64_t waitedMs = 0;
    std::vector<uint8_t> buffer; // BufferData.bin after the record was written
    std::string record; // Sys_Record.INI after the record was written
    std::vector<uint8_t> chip; // the Writer's chip memory afterwards
    uint8_t configValue = 0; // the Writer's configuration value afterwards (0 at the start)
    std::vector<LineByte> line; // the bytes of the exchange, when a transcript was asked for
    std::string story; // the log lines and the messages shown, one a line, for failure output
};

// What a run starts from: a 1 KB buffer and a chip that holds the same bytes in reverse order,
// so that verify (a byte sum) passes while a read all that stores the chip shows.
struct SweepStart {
    std::vector<uint8_t> buffer;
    std::vector<uint8_t> chip;
    std::string record;
};
const SweepStart& StartingPoint();

// One run of an exchange on the 1 KB sweep chip, in a folder of its own, against a simulated
// Writer on a pseudo-terminal; the faults take effect when the exchange begins. Time goes through
// a fake clock, and a wait for the Writer runs out only once the Writer waits for the program or
// stalls for longer than the wait's bound, costing the bound on the clock; an answer costs no
// time. So a run goes the same way however busy the machine is.
RunResult RunExchange(Exchange exchange, const sim::Faults& faults, bool withTranscript = false);

// The program's wait for a first byte: what each silence costs on the clock.
inline constexpr int kFirstByteMs = 100;

// The longest wait of a faulty run: the firmware update waits three times on a silent line (for
// the loader's echo, then for the version twice), and a little for the rest of a reply.
inline constexpr int64_t kBoundMs = 4 * kFirstByteMs;

// A fault placed at position k of the line.
struct FaultAtPosition {
    const char* name;
    sim::Faults (*at)(long k);
};

// The fault at every position from 0 up to positions - 1, one run each, several at once, as the
// runs mostly wait for the line.
std::vector<RunResult> RunAtEveryPosition(Exchange exchange, const FaultAtPosition& fault, size_t positions);

} // namespace kvw::test
