#pragma once

#include <ostream>

namespace kvw {
class SerialLink;
}

namespace kvw::cli {

// The Writer's own messages stay as they are; this only says why the port would not open.
void ExplainRefusedPort(const SerialLink& link, int port, std::ostream& err);

} // namespace kvw::cli
