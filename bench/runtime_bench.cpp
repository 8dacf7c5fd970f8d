// Prints what a portable e-book's runtime costs at start: the first use, which unpacks it into
// a fresh cache folder, and the check every later start makes.
//
//   runtime_bench PACK_FILE     (build/bin/portable-runtime)
#include "files.h"
#include "portable_runtime.h"
#include "runtime_pack.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Number of timed later starts. The median is read at index 25 of the 50 sorted times, which is
// the upper of the two middle values.
constexpr int kCheckRuns = 50;

// Wall-clock seconds from the steady clock, so changes to the system clock during a run do not
// distort the result.
double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: runtime_bench PACK_FILE\n";
        return 2;
    }
    const std::string pack = argv[1];
    // mkdtemp rewrites the trailing XXXXXX in place, so the template lives in a writable string
    // whose data() is handed over.
    std::string cache = (std::filesystem::temp_directory_path() / "runtime-bench-XXXXXX").string();
    if (!::mkdtemp(cache.data()))
        return 1;
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    try {
        const uint64_t size = std::filesystem::file_size(pack);
        // The header is read across the whole file (offset 0, length size). Its contentBytes is
        // the size the unpacked files take.
        const paginor::RuntimePackHeader header = paginor::ReadRuntimePackHeader(pack, 0, size);
        std::cout << "pack: " << size / 1e6 << " MB, unpacked files " << header.contentBytes / 1e6
                  << " MB\n";
        Clock::time_point start = Clock::now();
        // Timed alone: with the cache still empty, this first call is the one that unpacks.
        const std::string folder = paginor::PrepareRuntime(pack, 0, size, nullptr).folder;
        std::cout << "first use (unpack): " << Seconds(start) << " s\n";
        std::vector<double> checks;
        // Every later call finds the cache filled, so these times are the check a later start
        // makes.
        for (int i = 0; i < kCheckRuns; ++i) {
            start = Clock::now();
            paginor::PrepareRuntime(pack, 0, size, nullptr);
            checks.push_back(Seconds(start) * 1000);
        }
        // Sorting gives both the median and, at the back, the slowest run.
        std::sort(checks.begin(), checks.end());
        std::cout << "later use (check), median of " << kCheckRuns << ": " << checks[kCheckRuns / 2]
                  << " ms, slowest " << checks.back() << " ms\n";
        // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MiB. It is the peak of the
        // whole process, unpacking included.
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        std::cout << "peak memory: " << usage.ru_maxrss / 1024.0 << " MiB\n";
    } catch (const paginor::FileError& error) {
        std::cerr << "runtime_bench: " << error.what() << "\n";
        std::filesystem::remove_all(cache);
        return 1;
    }
    std::filesystem::remove_all(cache);
    return 0;
}
