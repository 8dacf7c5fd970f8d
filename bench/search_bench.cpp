// Makes an e-book of a folder of pages (the Python 3.11 documentation by default, Debian's
// python3.11-doc), extracts it as the viewer does, and prints what searching the whole book
// costs: the time to build the index, the time a query takes with the snippets a result list
// shows, and the memory of the index against the text of the book. Once with the pages as
// they are and once with every page enciphered. With the plain pages, the time each keystroke
// of typed queries takes and their first results.
//
//   search_bench [FOLDER]
#include "book_index.h"
#include "console_dialogs.h"
#include "ebook_layout.h"
#include "extraction.h"
#include "page_files.h"
#include "signatures.h"
#include "text.h"
#include "zip_writer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// 1048576: the divisor that turns byte counts into the MB the report prints.
constexpr double kMiB = 1 << 20;
// What a result list shows at once, each with its snippet.
constexpr size_t kShownResults = 20;
// Each query runs 20 times. The median printed is times[10], the upper of the two middle values.
constexpr int kQueryRuns = 20;

// The queries mix a single letter, several words, dotted names and a partial dotted name, so the
// times cover short and long hit lists alike.
const std::vector<std::string> kQueries{"a",
                                        "os.path join",
                                        "asyncio",
                                        "dict comprehension",
                                        "subprocess run timeout",
                                        "zip",
                                        "unicode",
                                        "context manager",
                                        "tuple",
                                        "nosuchwordanywhere",
                                        "sys.ar",
                                        "decimal",
                                        "f-string",
                                        "thread safe queue",
                                        "logging handler"};

// Typed letter by letter into the search pane.
const std::vector<std::string> kTypedQueries{
    "asyncio task", "dict comprehension", "f-string", "GIL", "walrus", "json.loads", "asynico"};

// Wall-clock and processor time: on a busy machine the two part, and the second is the
// program's own.
struct Stopwatch {
    // Both clocks start when a Stopwatch is made, so one declared just before the timed work
    // measures only that work.
    Clock::time_point wall = Clock::now();
    double cpu = CpuSeconds();

    // CLOCK_THREAD_CPUTIME_ID counts only the calling thread's processor time; time spent on other
    // threads does not show here.
    static double CpuSeconds() {
        timespec now{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    }
    double WallMs() const {
        return std::chrono::duration<double, std::milli>(Clock::now() - wall).count();
    }
    double CpuMs() const { return (CpuSeconds() - cpu) * 1000.0; }
};

// mallinfo2's uordblks is the byte total malloc has handed out and not taken back. The index's
// share is the difference around its build.
size_t HeapInUse() {
    return mallinfo2().uordblks;
}

// The extension is upper-cased and searched for ".HTM", so ".htm", ".html" and ".HTML" all count
// as pages.
bool IsPage(const fs::path& path) {
    return paginor::Contains(paginor::UpperAscii(path.extension().string()), ".HTM");
}

// The book's folder copied, every page enciphered when asked; returns the HTML bytes.
size_t CopyBook(const fs::path& from, const fs::path& to, bool encipher) {
    // Counts every page's bytes, whether or not that page ends up enciphered.
    size_t htmlBytes = 0;
    for (const auto& item : fs::recursive_directory_iterator(from)) {
        if (!item.is_regular_file())
            continue;
        const fs::path target = to / item.path().lexically_relative(from);
        fs::create_directories(target.parent_path());
        // A page that EncipherPage does not report as Enciphered falls through to the plain copy
        // below. The enciphered run can therefore still hold plain pages.
        if (IsPage(item.path())) {
            htmlBytes += item.file_size();
            std::string enciphered;
            if (encipher &&
                paginor::EncipherPage(paginor::ReadFileBytes(item.path()), enciphered) ==
                    paginor::EncipherResult::Enciphered) {
                std::ofstream(target, std::ios::binary) << enciphered;
                continue;
            }
        }
        // copy_file without options fails on an existing target; each run writes into a folder of
        // its own.
        fs::copy_file(item.path(), target);
    }
    return htmlBytes;
}

// Archive, e-book, extraction: the files as a running e-book has them.
std::vector<std::string> ExtractedBook(const fs::path& book, const fs::path& work) {
    fs::create_directories(work / "out");
    const std::string compiler = work / "out/bindwork", archive = work / "out/HelpData.Dat",
                      ebook = work / "out/book";
    // The compiler file WriteEbook is given: the stub signature, 300 filler bytes, the signature
    // again, then "viewer".
    std::ofstream(compiler, std::ios::binary) << paginor::StubSignature() << std::string(300, 'c')
                                              << paginor::StubSignature() << "viewer";
    {
        // The block ends the writer before the archive is read again by WriteEbook.
        paginor::ZipWriter writer(archive, 0);
        std::vector<fs::path> files;
        for (const auto& item : fs::recursive_directory_iterator(book))
            if (item.is_regular_file())
                files.push_back(item.path());
        // Directory iteration order is unspecified. Sorting gives the archive the same entry order
        // on every run.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
            writer.AddFile(file, fs::relative(file, book.parent_path()));
        writer.Finish();
    }
    paginor::FileReplacement target(ebook);
    paginor::WriteEbook(compiler, archive, target);
    // The trailing slash matters: TypeQueries strips this exact string, separator included, from
    // page paths.
    const std::string extractionDir = (work / "ext").string() + "/";
    fs::create_directories(extractionDir);
    paginor::ConsoleDialogs dialogs(std::cin, std::cerr, false);
    return paginor::ExtractArchive(ebook, extractionDir, dialogs).files;
}

// What the search pane does at each keystroke: the query so far, the snippets of the results
// on screen, and the closest words when nothing is found. Then the first results of each query.
void TypeQueries(const paginor::BookIndex& index, const std::string& bookFolder) {
    std::vector<double> times;
    for (const std::string& query : kTypedQueries)
        for (size_t typed = 1; typed <= query.size(); ++typed) {
            const std::string prefix = query.substr(0, typed);
            const Stopwatch watch;
            const std::vector<paginor::SearchHit> hits = index.Search(prefix);
            for (size_t i = 0; i < hits.size() && i < kShownResults; ++i)
                index.SnippetOf(hits[i].page, prefix);
            // Suggestions are looked up only when a prefix finds nothing, as the search pane does.
            if (hits.empty())
                index.Suggestions(prefix);
            times.push_back(watch.WallMs());
        }
    std::sort(times.begin(), times.end());
    std::printf("  typed keystroke by keystroke (%zu keystrokes): median %.2f ms, 95th percentile "
                "%.2f ms, slowest %.2f ms (target: below 50 ms)\n",
                times.size(), times[times.size() / 2], times[times.size() * 95 / 100],
                times.back());
    std::printf("  first results:\n");
    for (const std::string& query : kTypedQueries) {
        const std::vector<paginor::SearchHit> hits = index.Search(query);
        std::printf("    %-22s %5zu pages", ("\"" + query + "\"").c_str(), hits.size());
        if (hits.empty())
            for (const std::string& suggestion : index.Suggestions(query))
                std::printf("  did you mean \"%s\"", suggestion.c_str());
        std::printf("\n");
        for (size_t i = 0; i < hits.size() && i < 3; ++i) {
            const paginor::IndexedPage& page = index.Pages()[hits[i].page];
            // rfind(bookFolder, 0) == 0 is a prefix test. Matching paths lose the extraction
            // folder, so only the path inside the book is shown.
            const std::string shown = page.path.rfind(bookFolder, 0) == 0
                                          ? page.path.substr(bookFolder.size())
                                          : page.path;
            std::printf("      %zu. %s (%s)\n", i + 1, shown.c_str(), page.title.c_str());
        }
    }
}

void Run(const fs::path& folder, const fs::path& work, bool encipher) {
    // Copies into work/src/<folder name>, e.g. plain/src/html. The extraction below reads that
    // same copy.
    const size_t htmlBytes = CopyBook(folder, work / "src" / folder.filename(), encipher);
    const std::vector<std::string> files = ExtractedBook(work / "src" / folder.filename(), work);
    const std::atomic<bool> goOn{false};
    const auto noPassword = [](const std::string&, const std::string&) {
        return false;
    };

    // The heap is measured around Build while the index stays alive, so the difference is what the
    // index holds.
    const size_t heapBefore = HeapInUse();
    const Stopwatch build;
    const paginor::BookIndex index = paginor::BookIndex::Build(files, noPassword, goOn);
    const double buildMs = build.WallMs(), buildCpuMs = build.CpuMs();
    const size_t heapHeld = HeapInUse() - heapBefore;

    std::printf("\n%s pages: %zu files, %zu pages, %.1f MB of HTML, %.1f MB of text\n",
                encipher ? "Enciphered" : "Plain", files.size(), index.Pages().size(),
                static_cast<double>(htmlBytes) / kMiB,
                static_cast<double>(index.TextBytes()) / kMiB);
    std::printf("  index built in %.0f ms, %.0f ms of processor time (target: ready within 2000 ms "
                "of the first page)\n",
                buildMs, buildCpuMs);
    // The heap held is set against the extracted text: 30 MB held over 60 MB of text prints 50 %.
    std::printf("  index memory %.1f MB counted, %.1f MB of heap held: %.0f %% of the text "
                "(target: below 100 %%)\n",
                static_cast<double>(index.MemoryBytes()) / kMiB,
                static_cast<double>(heapHeld) / kMiB,
                100.0 * static_cast<double>(heapHeld) / static_cast<double>(index.TextBytes()));
    std::printf("  %-24s %7s %9s %9s %9s   (search + %zu snippets, %d runs; target below 50 ms)\n",
                "query", "pages", "median", "slowest", "cpu", kShownResults, kQueryRuns);
    double slowest = 0;
    double slowestCpu = 0;
    for (const std::string& query : kQueries) {
        std::vector<double> times;
        double cpuMs = 0;
        size_t found = 0;
        for (int run = 0; run < kQueryRuns; ++run) {
            const Stopwatch watch;
            const std::vector<paginor::SearchHit> hits = index.Search(query);
            for (size_t i = 0; i < hits.size() && i < kShownResults; ++i)
                index.SnippetOf(hits[i].page, query);
            times.push_back(watch.WallMs());
            // The processor time kept is the largest of the 20 runs, not their median.
            cpuMs = std::max(cpuMs, watch.CpuMs());
            // Every run gives the same hits, so the last run's count is the one printed.
            found = hits.size();
        }
        std::sort(times.begin(), times.end());
        slowest = std::max(slowest, times.back());
        slowestCpu = std::max(slowestCpu, cpuMs);
        std::printf("  %-24s %7zu %6.2f ms %6.2f ms %6.2f ms\n", ("\"" + query + "\"").c_str(),
                    found, times[times.size() / 2], times.back(), cpuMs);
    }
    std::printf("  slowest query: %.2f ms, at most %.2f ms of processor time\n", slowest,
                slowestCpu);
    // Keystroke timing runs only on the plain pages. The folder passed is the extraction folder
    // with its slash, matching the paths the index holds.
    if (!encipher)
        TypeQueries(index, (work / "ext").string() + "/");
}

} // namespace

int main(int argc, char** argv) {
    const fs::path folder = argc > 1 ? argv[1] : "/usr/share/doc/python3.11/html";
    if (!fs::is_directory(folder)) {
        std::fprintf(stderr, "%s: no such folder (apt-get install python3.11-doc)\n",
                     folder.c_str());
        return 1;
    }
    const char* tmp = std::getenv("TMPDIR");
    // TMPDIR is used when it is set and not empty; otherwise /tmp.
    std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/search-bench-XXXXXX";
    if (::mkdtemp(root.data()) == nullptr) {
        std::perror(root.c_str());
        return 1;
    }
    try {
        // canonical drops a trailing slash or a "." name, so folder.filename() in Run is the
        // folder's real name. The two runs use separate subfolders of one root.
        Run(fs::canonical(folder), fs::path(root) / "plain", false);
        Run(fs::canonical(folder), fs::path(root) / "enciphered", true);
    } catch (const std::exception& error) {
        // Any std::exception stops both runs. The root folder is still removed before the nonzero
        // exit.
        std::fprintf(stderr, "%s\n", error.what());
        fs::remove_all(root);
        return 1;
    }
    fs::remove_all(root);
    return 0;
}
