// Prints what the check of a book's links costs on a folder of pages (the Python 3.11
// documentation by default, Debian's python3.11-doc): the time to read every page and style
// sheet and to check their references, three times (the first from a cold cache, perhaps), and
// what it found. Links out of the folder are left out as the compile leaves them out.
// bench/speed_bench.py prints what the check adds to a whole compile.
//
//   link_check_bench [FOLDER]
#include "link_check.h"
#include "source_files.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const std::string folder = argc > 1 ? argv[1] : "/usr/share/doc/python3.11/html";
    if (!fs::is_directory(folder)) {
        std::fprintf(stderr, "%s is not there: install python3.11-doc or name a folder\n",
                     folder.c_str());
        return 1;
    }
    paginor::CompilerSettings settings;
    settings.sourceDir = folder;
    std::vector<paginor::BookFile> files;
    std::optional<size_t> start;
    uint64_t pageBytes = 0;
    paginor::GatherNotes notes;
    for (const paginor::SourceFile& file : paginor::GatherFiles(settings, &notes)) {
        const std::string inside = file.name.substr(folder.size() + 1);
        if (inside == "index.html")
            start = files.size();
        if (paginor::IsPageName(inside))
            pageBytes += file.facts->size;
        files.push_back({inside, file.name});
    }
    std::vector<std::string> leftOut;
    for (const paginor::OutsideLink& link : notes.outsideLinks)
        leftOut.push_back(link.link.substr(folder.size() + 1) +
                          (fs::is_directory(link.target) ? "/" : ""));
    std::printf("%zu files, %.1f MB of pages\n", files.size(), pageBytes / 1048576.0);
    for (int run = 0; run < 3; ++run) {
        paginor::CompileReport report;
        const auto begin = std::chrono::steady_clock::now();
        const std::clock_t cpu = std::clock();
        paginor::CheckLinks(files, start, report, leftOut);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        std::map<std::string, int> kinds;
        for (const paginor::Problem& problem : report.problems)
            ++kinds[paginor::KindName(problem.kind)];
        std::printf("check: %.3f s, %.3f s of processor time;", seconds,
                    static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC);
        for (const auto& [kind, count] : kinds)
            std::printf(" %d %s", count, kind.c_str());
        std::printf("\n");
    }
    return 0;
}
