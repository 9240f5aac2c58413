#pragma once

#include <vector>

#include "gang/StationPort.h"
#include "platform/ProgramFolders.h"

namespace kvw {

class Clock;

// The COM ports of the settings folder whose device exists and answers the handshake as a Writer, in port
// order. Every port is asked at the same time, so a silent one costs no more than one handshake.
std::vector<StationPort> ProbeWriters(const ProgramFolders& folders, Clock& clock);

} // namespace kvw
