#pragma once

#include <vector>

#include "gang/StationPort.h"
#include "gang/WriterPorts.h"
#include "platform/ProgramFolders.h"

namespace kvw {

class Clock;

// What a search for Writers looked at and found.
struct WriterSearch {
    WriterPorts looked;
    std::vector<StationPort> found; // in the order asked
};

// The ports where a Writer can be (WhereWritersCanBe) that answer the handshake as a Writer.
// Every port is asked at the same time, so a silent one costs no more than one handshake.
WriterSearch ProbeWriters(const ProgramFolders& folders, Clock& clock);

} // namespace kvw
