// How many of the bytes inverted or lost at every position of program and read all the
// exchanges notice, as figures: FAIL, PASS with the right data, PASS with wrong data, for the
// bytes to the Writer and from it. Not a test: a reply that a busy machine delays past the
// short bound of the faulty runs turns a PASS into a FAIL, or a block into one read again.

#include <cstdio>
#include <string>

#include "tests/sweep/CorruptionRuns.h"

namespace {

using namespace kvw::test;

struct Tally {
    size_t positions = 0;
    size_t detected = 0; // the exchange ended with FAIL
    size_t unharmed = 0; // passed, and the data are right
    size_t unseen = 0; // passed with wrong data
};

void Count(Tally& tally, const RunResult& run, bool dataRight)
{
    ++tally.positions;
    tally.detected += run.failed ? 1 : 0;
    tally.unharmed += !run.failed && dataRight ? 1 : 0;
    tally.unseen += !run.failed && !dataRight ? 1 : 0;
}

void Print(Exchange exchange, const char* fault, const char* direction, const Tally& tally)
{
    std::printf("%s, %s, %s the Writer: %zu positions: %zu FAIL, %zu PASS with the right data, %zu PASS with "
                "wrong data\n",
        ExchangeName(exchange), fault, direction, tally.positions, tally.detected, tally.unharmed, tally.unseen);
}

} // namespace

int main()
{
    for (Exchange exchange : { Exchange::Program, Exchange::Read }) {
        const RunResult clean = RunExchange(exchange, {}, true);
        if (!clean.connected || clean.failed || !DataRight(exchange, clean)) {
            std::fprintf(stderr, "%s fails on a good line:\n%s", ExchangeName(exchange), clean.story.c_str());
            return 1;
        }
        for (const FaultAtPosition& kind : kCorruptions) {
            const std::vector<RunResult> results = RunAtEveryPosition(exchange, kind, clean.line.size());
            Tally toWriter, fromWriter;
            for (size_t k = 0; k < results.size(); ++k)
                Count(clean.line[k].fromWriter ? fromWriter : toWriter, results[k], DataRight(exchange, results[k]));
            Print(exchange, kind.name, "to", toWriter);
            Print(exchange, kind.name, "from", fromWriter);
        }
    }
    return 0;
}
