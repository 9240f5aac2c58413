#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/IntelHex.h"

namespace {

using Clock = std::chrono::steady_clock;

// Best of runs, in microseconds.
template <typename Work> long long BestTime(int runs, Work work)
{
    long long best = -1;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        const auto took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        if (best < 0 || took < best)
            best = took;
    }
    return best;
}

// What any converter must pay to see every byte of the file once.
bool ReadThrough(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::vector<char> chunk(1 << 20);
    ssize_t got;
    while ((got = ::read(fd, chunk.data(), chunk.size())) > 0) { }
    ::close(fd);
    return got == 0;
}

} // namespace

// hexfloor FILE LIMIT [RUNS]: the two parts of the least time a whole hex2bin process can take
// on FILE, printed as "READ_US PARSE_US": reading the file through once, and the in-process
// reader on its text already in memory.
int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: hexfloor FILE LIMIT [RUNS]\n");
        return 64;
    }
    const char* path = argv[1];
    const auto limit = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 0));
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
    // Every run gets its image in fresh pages, as the one conversion of a process does; left to
    // itself the allocator would hand later runs the first run's pages again.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    std::ifstream in(path, std::ios::binary);
    const std::string text { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    if (!ReadThrough(path) || kvw::IntelHexToImage(text, limit, 0xFF).status != kvw::HexStatus::Ok) {
        std::fprintf(stderr, "hexfloor: %s is not a readable Intel HEX file within the limit\n", path);
        return 1;
    }
    const long long read = BestTime(runs, [&] { ReadThrough(path); });
    const long long parse = BestTime(runs, [&] { kvw::IntelHexToImage(text, limit, 0xFF); });
    std::printf("%lld %lld\n", read, parse);
    return 0;
}
