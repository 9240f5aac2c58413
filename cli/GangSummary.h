#pragma once

#include <ostream>

namespace kvw {
class GangRunner;
}

namespace kvw::cli {

// The table at the end of a gang run: per Writer its port, firmware version, the result of each
// command of its last round, its time, its passed and failed rounds and the reason of a failure;
// then a line that says whether every Writer passed, or which did not.
void PrintGangSummary(std::ostream& out, const GangRunner& runner);

} // namespace kvw::cli
