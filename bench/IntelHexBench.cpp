#include <benchmark/benchmark.h>

#include "bench/HexGenerator.h"
#include "files/IntelHex.h"

namespace {

constexpr size_t kImageSize = 1 << 20;

// Throughput of the reader on a 1 MiB image, per byte of HEX text; the argument is the number of
// data bytes a record.
void BM_IntelHexToImage(benchmark::State& state)
{
    const auto image = kvw::bench::RandomImage(kImageSize);
    const std::string hex = kvw::bench::ImageToIntelHex(image, static_cast<size_t>(state.range(0)));
    if (kvw::IntelHexToImage(hex, kImageSize, 0xFF).image != image) {
        state.SkipWithError("the reader does not give back the generated image");
        return;
    }
    for (auto _ : state) {
        kvw::HexImage converted = kvw::IntelHexToImage(hex, kImageSize, 0xFF);
        benchmark::DoNotOptimize(converted.image.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * hex.size()));
    state.counters["hex_MB"]
        = benchmark::Counter(static_cast<double>(hex.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_IntelHexToImage)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

} // namespace
