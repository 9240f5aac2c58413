#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/HexGenerator.h"
#include "platform/GuardedMain.h"

// hexgen OUTPUT SIZE BYTES_PER_RECORD: writes a random image of SIZE bytes as Intel HEX, and the
// image itself as OUTPUT.bin to compare converters' results with.
namespace {

int Main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: hexgen OUTPUT SIZE BYTES_PER_RECORD\n");
        return 64;
    }
    const std::string output = argv[1];
    const auto image = kvw::bench::RandomImage(std::strtoul(argv[2], nullptr, 0));
    const std::string hex = kvw::bench::ImageToIntelHex(image, std::strtoul(argv[3], nullptr, 0));
    std::ofstream(output, std::ios::binary).write(hex.data(), static_cast<std::streamsize>(hex.size()));
    std::ofstream(output + ".bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return kvw::GuardedMain("hexgen", [&] { return Main(argc, argv); });
}
