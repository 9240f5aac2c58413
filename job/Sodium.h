#pragma once

namespace kvw::job {

// libsodium made ready once, before its first use on any thread; false when it cannot be (no
// source of random numbers), and then nothing is signed.
bool SodiumReady();

} // namespace kvw::job
