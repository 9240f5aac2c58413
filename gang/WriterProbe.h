#pragma once

#include <string>
#include <vector>

#include "gang/StationPort.h"

namespace kvw {

class Clock;

// The COM ports of folder whose device exists and answers the handshake as a Writer, in port
// order. Every port is asked at the same time, so a silent one costs no more than one handshake.
std::vector<StationPort> ProbeWriters(const std::string& folder, Clock& clock);

} // namespace kvw
