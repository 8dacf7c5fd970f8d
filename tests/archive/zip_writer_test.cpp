#include "book_marker.h"
#include "files.h"
#include "run_command.h"
#include "sample_bytes.h"
#include "scoped_env.h"
#include "scratch_dir.h"
#include "signatures.h"
#include "text.h"
#include "zip_writer.h"

#include <cctype>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace paginor {
namespace {

// What an independent reader sees in the archive: per entry its name, the flags, method,
// version and extra-field length of its local header, whether the local header's CRC-32 and
// sizes match the central directory, the size of the data read back with its CRC checked, and
// the entry's date and time.
std::string DescribedByPython(const std::string& archive) {
    const char* script = R"(
import struct, sys, zipfile
data = open(sys.argv[1], 'rb').read()
z = zipfile.ZipFile(sys.argv[1])
for i in z.infolist():
    sig, ver, flags, method, t, d, crc, cs, us, nl, el = struct.unpack(
        '<IHHHHHIIIHH', data[i.header_offset:i.header_offset + 30])
    same = crc == i.CRC and cs == i.compress_size and us == i.file_size
    when = '%04d-%02d-%02d %02d:%02d:%02d' % i.date_time
    print(i.filename, hex(flags), method, ver, el, same, len(z.read(i)), when, sep='|')
)";
    const test::CommandResult result =
        test::RunCommand("PYTHONIOENCODING=utf-8 python3 -c " + test::ShellQuoted(script) + " " +
                         test::ShellQuoted(archive));
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return result.output;
}

// Gives the file a modification time, in seconds since 1970 (UTC).
std::string Dated(const std::string& file, time_t when) {
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    EXPECT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
    return file;
}

constexpr time_t k2001 = 1000000000;      // 2001-09-09 01:46:40 UTC
constexpr time_t k2033 = 2000000000;      // 2033-05-18 03:33:20 UTC
constexpr time_t kMarkerTime = 946684800; // 2000-01-01 00:00:00 UTC

class WrittenArchive : public testing::Test {
protected:
    void Write() {
        std::string big;
        for (int i = 0; big.size() < 100000; ++i)
            big += "line " + std::to_string(i * 7919 % 10007) + " of a page\n";
        bigSize_ = big.size();
        ZipWriter writer(archive_, kMarkerTime);
        writer.AddFile(Dated(dir_.Write("src/Index.html", "<html>home</html>"), k2001),
                       "Book/Index.html");
        // Nothing there to add: no file, no folder, a folder, a file taken for a folder.
        std::vector<std::string> gone;
        for (const char* name : {"src/missing.html", "gone/missing.html", "src/Chapters"})
            gone.push_back(dir_ / name);
        writer.AddFile(gone[0], "missing.html");
        writer.AddFile(Dated(dir_.Write("src/Chapters/Big.html", big), k2033),
                       "Book/Chapters/Big.html");
        writer.AddFile(gone[1], "missing.html");
        writer.AddFile(gone[2], "missing.html");
        writer.AddFile(Dated(dir_.Write("src/empty.txt", ""), 0), "Book\\empty.txt");
        gone.push_back(dir_ / "src/empty.txt/missing.html");
        writer.AddFile(gone[3], "missing.html");
        writer.AddFile(Dated(dir_.Write("src/Übersicht.html", "ü"), k2001), "Übersicht.html");
        writer.AddBytes("PAGSET.CFG", "[Window]\r\n", k2001);
        EXPECT_EQ(writer.Finish(), gone);
    }

    test::ScratchDir dir_;
    std::string archive_ = dir_ / "HelpData.Dat";
    size_t bigSize_ = 0;
};

// Dates are the files' own in UTC whatever the time zone; before 1980 they are 1 January 1980.
TEST_F(WrittenArchive, HoldsEveryEntryAsTheViewerAndOtherReadersExpect) {
    test::ScopedEnv zone("TZ", "Pacific/Kiritimati");
    test::ScopedEnv epoch("SOURCE_DATE_EPOCH", nullptr);
    Write();
    EXPECT_EQ(DescribedByPython(archive_),
              "0000AAAA.0AA|0x2|8|20|0|True|1059|2000-01-01 00:00:00\n"
              "Book/Index.html|0x2|8|20|0|True|17|2001-09-09 01:46:40\n"
              "Book/Chapters/Big.html|0x2|8|20|0|True|" +
                  std::to_string(bigSize_) +
                  "|2033-05-18 03:33:20\n"
                  "Book/empty.txt|0x2|8|20|0|True|0|1980-01-01 00:00:00\n"
                  "Übersicht.html|0x802|8|20|0|True|2|2001-09-09 01:46:40\n"
                  "PAGSET.CFG|0x2|8|20|0|True|10|2001-09-09 01:46:40\n");
    EXPECT_EQ(ReadFileBytes(archive_).substr(0, 10), ArchiveSignature());
    EXPECT_EQ(ReadFileBytes(archive_).substr(30, 12), kMarkerFileName);
}

TEST_F(WrittenArchive, NoEntryIsDatedAfterSourceDateEpoch) {
    test::ScopedEnv epoch("SOURCE_DATE_EPOCH", "1500000000"); // 2017-07-14 02:40:00 UTC
    Write();
    const std::string described = DescribedByPython(archive_);
    EXPECT_NE(described.find("Book/Index.html|0x2|8|20|0|True|17|2001-09-09 01:46:40"),
              std::string::npos)
        << described;
    EXPECT_NE(described.find("Book/Chapters/Big.html|0x2|8|20|0|True|" + std::to_string(bigSize_) +
                             "|2017-07-14 02:40:00"),
              std::string::npos)
        << described;
}

TEST_F(WrittenArchive, PassesInfoZipsTest) {
    Write();
    const test::CommandResult result = test::RunCommand("unzip -t " + test::ShellQuoted(archive_));
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("No errors detected"), std::string::npos) << result.output;
}

// Files are deflated several at a time and one too large to hold whole is streamed in its turn:
// every entry must still come out in the order added, each with its own bytes.
TEST(ZipWriter, ManyFilesAndOneTooLargeToHoldKeepTheirOrderAndBytes) {
    test::ScratchDir dir;
    const std::string archive = dir / "out/HelpData.Dat";
    std::filesystem::create_directories(dir / "out");
    ZipWriter writer(archive, 0);
    std::string large;
    for (int i = 0; large.size() < (9 << 20); ++i)
        large += std::to_string(i * 2654435761u) + " words of a very long page\n";
    const std::string largeFile = dir.Write("src/page40.html", large);
    // More than may wait to be written at once, so that the writing waits for runs of them.
    constexpr int kFiles = 2500;
    for (int i = 0; i < kFiles; ++i)
        writer.AddFile(i == 40 ? largeFile
                               : dir.Write("src/page" + std::to_string(i) + ".html",
                                           std::string(static_cast<size_t>(i % 80 * 97),
                                                       static_cast<char>('a' + i % 26))),
                       "src/page" + std::to_string(i) + ".html");
    EXPECT_TRUE(writer.Finish().empty());

    // Python's reader checks each entry's CRC-32 as it reads it.
    const char* script = R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
entries = z.infolist()[1:]
print(len(entries), all(
    i.filename.endswith('/page%d.html' % k) and z.read(i) == (
        open(sys.argv[2], 'rb').read() if k == 40 else bytes([97 + k % 26]) * (k % 80 * 97))
    for k, i in enumerate(entries)))
)";
    const test::CommandResult result =
        test::RunCommand("python3 -c " + test::ShellQuoted(script) + " " +
                         test::ShellQuoted(archive) + " " + test::ShellQuoted(largeFile));
    EXPECT_EQ(result.output, std::to_string(kFiles) + " True\n");
}

// An archive written into a file after what it holds already (the e-book's programs) is byte
// for byte the archive written alone, its offsets counting from its own start; a file too large
// to hold whole waits in the work folder given.
TEST(ZipWriter, WrittenAfterOtherBytesIsTheArchiveWrittenAlone) {
    test::ScratchDir dir;
    std::filesystem::create_directories(dir / "work");
    std::string large;
    for (int i = 0; large.size() < (5 << 20); ++i)
        large += std::to_string(i * 2654435761u) + " words of a long page\n";
    const std::vector<std::pair<std::string, std::string>> files = {
        {"index.html", "<html>home</html>"},
        {"large.html", large},
        {"pictures/photo.jpg", test::RandomBytes(70000, 3)},
    };
    const auto add = [&](ZipWriter& writer) {
        for (const auto& [name, content] : files)
            writer.AddFile(dir.Write("src/" + name, content), name);
        writer.AddBytes("PAGSET.CFG", "[Window]\r\n", k2001);
        EXPECT_TRUE(writer.Finish().empty());
    };
    ZipWriter alone(dir / "alone.zip", kMarkerTime);
    add(alone);

    const std::string front = "the programs before the archive";
    const std::string book = dir.Write("book", front);
    const Descriptor out(::open(book.c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_GE(::lseek(out.get(), 0, SEEK_END), 0);
    ZipWriter after(out.get(), book, dir / "work", kMarkerTime);
    add(after);
    EXPECT_EQ(ReadFileBytes(book), front + ReadFileBytes(dir / "alone.zip"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "work"));
}

// While a long text is deflated, files that do not shrink behind it come to hold more deflated
// bytes than the writer keeps waiting at once: the deflaters wait for the writing, and never for
// the file written next.
TEST(ZipWriter, FilesThatDoNotShrinkPassWhatItHoldsInTheirOrder) {
    test::ScratchDir dir;
    std::mt19937 pick(7);
    const char* words[] = {"lamp", "tower", "keeper", "sea", "night", "light", "ship", "rock"};
    std::string text;
    while (text.size() < (2 << 20))
        text += std::string(words[pick() % 8]) + (pick() % 9 == 0 ? ".\n" : " ");
    ZipWriter writer(dir / "HelpData.Dat", 0);
    for (unsigned i = 0; i < 13; ++i)
        writer.AddFile(dir.Write("src/" + std::to_string(i + 10),
                                 i == 0 ? text : test::RandomBytes(1 << 20, i)),
                       std::to_string(i + 10));
    EXPECT_TRUE(writer.Finish().empty());

    const char* script = R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print([i.filename for i in z.infolist()[1:]], all(
    z.read(i) == open(sys.argv[2] + '/' + i.filename, 'rb').read() for i in z.infolist()[1:]))
)";
    const test::CommandResult result = test::RunCommand(
        "python3 -c " + test::ShellQuoted(script) + " " + test::ShellQuoted(dir / "HelpData.Dat") +
        " " + test::ShellQuoted(dir / "src"));
    EXPECT_EQ(result.output, "['10', '11', '12', '13', '14', '15', '16', '17', '18', '19', '20', "
                             "'21', '22'] True\n");
}

// Upper-cases a file that holds "change" and ends it with "<end>"; notes each entry written.
class UpperCase final : public EntryFilter {
public:
    UpperCase(std::string name, std::vector<std::string>& written)
        : name_(std::move(name)), written_(written) {}
    void Look(std::string_view piece) override {
        changes_ = changes_ || piece.find("change") != std::string_view::npos;
    }
    bool Changes() override { return changes_; }
    void Change(std::string_view piece, std::string& out) override {
        for (const char c : piece)
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    void Finish(std::string& out) override { out += "<end>"; }
    void Written(uint64_t) override { written_.push_back(name_); }

private:
    std::string name_;
    std::vector<std::string>& written_;
    bool changes_ = false;
};

// A filter sees a file deflated whole or streamed (read twice); each entry holds what it made,
// and what it tells comes in the order the files were added.
TEST(ZipWriter, FilteredFilesHoldWhatTheFilterMadeAndAreToldInOrder) {
    test::ScratchDir dir;
    std::string large;
    for (int i = 0; large.size() < (3 << 20); ++i)
        large += std::to_string(i * 2654435761u) + " words to change\n";
    const std::vector<std::pair<std::string, std::string>> files = {{"a.html", "change me"},
                                                                    {"b.html", large},
                                                                    {"c.html", "leave me"},
                                                                    {"d.html", large + "tail"},
                                                                    {"e.html", ""}};
    std::vector<std::string> written;
    {
        ZipWriter writer(dir / "HelpData.Dat", 0);
        for (const auto& [name, bytes] : files)
            writer.AddFile(dir.Write("src/" + name, bytes), name,
                           std::make_unique<UpperCase>(name, written));
        writer.Finish();
    }
    EXPECT_EQ(written,
              (std::vector<std::string>{"a.html", "b.html", "c.html", "d.html", "e.html"}));

    const char* script = R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
for i in z.infolist()[1:]:
    source = open(sys.argv[2] + '/' + i.filename, 'rb').read()
    stored = z.read(i)
    print(i.filename, stored == source.upper() + b'<end>' if b'change' in source else stored == source)
)";
    const test::CommandResult result = test::RunCommand(
        "python3 -c " + test::ShellQuoted(script) + " " + test::ShellQuoted(dir / "HelpData.Dat") +
        " " + test::ShellQuoted(dir / "src"));
    EXPECT_EQ(result.output, "a.html True\nb.html True\nc.html True\nd.html True\ne.html True\n");
}

// The author learns which of the files cannot go in, not the name of a work file. The large
// file is sparse: it takes no disk, and is refused before a byte of it is read.
TEST(ZipWriter, RefusesAFileItCannotHoldNamingIt) {
    test::ScratchDir dir;
    const std::string pipe = dir / "pipe.html";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string large = dir.Write("large.bin", "");
    ASSERT_EQ(::truncate(large.c_str(), (off_t{1} << 32) + 1), 0);
    const struct {
        std::string file;
        std::string error;
    } cases[] = {
        {pipe, "Cannot open file " + pipe + ": it is not a regular file"},
        {large, "Cannot add " + large +
                    " to the archive: it is larger than the 4 GiB a file in it can hold"},
    };
    for (const auto& c : cases) {
        try {
            ZipWriter writer(dir / "HelpData.Dat", 0);
            writer.AddFile(c.file, FilePart(c.file));
            writer.Finish();
            ADD_FAILURE() << "no error for " << c.file;
        } catch (const FileError& error) {
            EXPECT_EQ(std::string(error.what()), c.error);
        }
    }
}

} // namespace
} // namespace paginor
