#include "ebook_layout.h"
#include "files.h"
#include "run_command.h"
#include "scratch_dir.h"
#include "signatures.h"
#include "zip_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace paginor {
namespace {

std::string CurrentDirectoryName() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer + 1) : "";
}

TEST(ZipEntryName, FullPathsLoseTheirDriveAndLeadingSeparator) {
    const struct {
        std::string path;
        std::string expected;
    } cases[] = {
        {"/books/html/index.html", "books/html/index.html"},
        {"C:\\books\\html\\index.html", "books/html/index.html"},
        {"C:/Site/img/a.gif", "Site/img/a.gif"},
        {"logo.gif", "logo.gif"},
        {"C:logo.gif", "logo.gif"},
        {"/books/./html/../img/a.gif", "books/img/a.gif"},
        {"html/index.html", CurrentDirectoryName() + "/html/index.html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZipEntryName(c.path), c.expected) << c.path;
}

// What an independent reader sees in the archive: per entry its name, the flags, method,
// version and extra-field length of its local header, whether the local header's CRC-32 and
// sizes match the central directory, and the size of the data read back with its CRC checked.
std::string DescribedByPython(const std::string& archive) {
    const char* script = R"(
import struct, sys, zipfile
data = open(sys.argv[1], 'rb').read()
z = zipfile.ZipFile(sys.argv[1])
for i in z.infolist():
    sig, ver, flags, method, t, d, crc, cs, us, nl, el = struct.unpack(
        '<IHHHHHIIIHH', data[i.header_offset:i.header_offset + 30])
    same = crc == i.CRC and cs == i.compress_size and us == i.file_size
    print(i.filename, hex(flags), method, ver, el, same, len(z.read(i)), sep='|')
)";
    const test::CommandResult result =
        test::RunCommand("PYTHONIOENCODING=utf-8 python3 -c " + test::ShellQuoted(script) + " " +
                         test::ShellQuoted(archive));
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return result.output;
}

class WrittenArchive : public testing::Test {
protected:
    void SetUp() override {
        std::string big;
        for (int i = 0; big.size() < 100000; ++i)
            big += "line " + std::to_string(i * 7919 % 10007) + " of a page\n";
        bigSize_ = big.size();
        marker_ = dir_.Write("target/0000AAAA.0AA", MarkerContent());
        ZipWriter writer(archive_, marker_);
        EXPECT_TRUE(writer.AddFile(dir_.Write("src/Index.html", "<html>home</html>")));
        EXPECT_TRUE(writer.AddFile(dir_.Write("src/Chapters/Big.html", big)));
        EXPECT_TRUE(writer.AddFile(dir_.Write("src/empty.txt", "")));
        EXPECT_TRUE(writer.AddFile(dir_.Write("src/Übersicht.html", "ü")));
        EXPECT_TRUE(writer.AddFile(dir_.Write("res/logo.gif", "GIF89a"), "logo.gif"));
        EXPECT_FALSE(writer.AddFile(dir_ / "src/missing.html"));
        EXPECT_FALSE(writer.AddFile(dir_ / "src"));
        writer.Finish();
    }

    test::ScratchDir dir_;
    std::string archive_ = dir_ / "target/HelpData.Dat";
    std::string marker_;
    size_t bigSize_ = 0;
};

TEST_F(WrittenArchive, HoldsEveryEntryAsTheViewerAndOtherReadersExpect) {
    const std::string base = (dir_.path() + "/").substr(1);
    EXPECT_EQ(DescribedByPython(archive_),
              base + "target/0000AAAA.0AA|0x2|8|20|0|True|1059\n" + base +
                  "src/Index.html|0x2|8|20|0|True|17\n" + base +
                  "src/Chapters/Big.html|0x2|8|20|0|True|" + std::to_string(bigSize_) + "\n" +
                  base + "src/empty.txt|0x2|8|20|0|True|0\n" + base +
                  "src/Übersicht.html|0x802|8|20|0|True|2\n" + "logo.gif|0x2|8|20|0|True|6\n");
    EXPECT_EQ(ReadFileBytes(archive_).substr(0, 10), ArchiveSignature());
}

TEST_F(WrittenArchive, PassesInfoZipsTest) {
    const test::CommandResult result = test::RunCommand("unzip -t " + test::ShellQuoted(archive_));
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("No errors detected"), std::string::npos) << result.output;
}

// Files are deflated several at a time and one too large to hold whole is streamed in its turn:
// every entry must still come out in the order added, each with its own bytes.
TEST(ZipWriter, ManyFilesAndOneTooLargeToHoldKeepTheirOrderAndBytes) {
    test::ScratchDir dir;
    const std::string archive = dir / "out/HelpData.Dat";
    ZipWriter writer(archive, dir.Write("out/0000AAAA.0AA", MarkerContent()));
    std::string large;
    for (int i = 0; large.size() < (9 << 20); ++i)
        large += std::to_string(i * 2654435761u) + " words of a very long page\n";
    const std::string largeFile = dir.Write("src/page40.html", large);
    for (int i = 0; i < 80; ++i)
        EXPECT_TRUE(writer.AddFile(i == 40
                                       ? largeFile
                                       : dir.Write("src/page" + std::to_string(i) + ".html",
                                                   std::string(static_cast<size_t>(i * 97),
                                                               static_cast<char>('a' + i % 26)))));
    writer.Finish();

    // Python's reader checks each entry's CRC-32 as it reads it.
    const char* script = R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
entries = z.infolist()[1:]
print(len(entries), all(
    i.filename.endswith('/page%d.html' % k) and z.read(i) == (
        open(sys.argv[2], 'rb').read() if k == 40 else bytes([97 + k % 26]) * (k * 97))
    for k, i in enumerate(entries)))
)";
    const test::CommandResult result =
        test::RunCommand("python3 -c " + test::ShellQuoted(script) + " " +
                         test::ShellQuoted(archive) + " " + test::ShellQuoted(largeFile));
    EXPECT_EQ(result.output, "80 True\n");
}

TEST(ZipWriter, MarkerOnAPathOutsideAsciiIsStoredUnderItsBareName) {
    test::ScratchDir dir;
    const std::string marker = dir.Write("Bücher/0000AAAA.0AA", MarkerContent());
    const std::string archive = dir / "Bücher/HelpData.Dat";
    ZipWriter writer(archive, marker);
    writer.Finish();
    const std::string bytes = ReadFileBytes(archive);
    EXPECT_EQ(bytes.substr(0, 10), ArchiveSignature());
    EXPECT_EQ(bytes.substr(30, 12), "0000AAAA.0AA");
}

TEST(ZipWriter, MissingMarkerIsAnErrorNamingIt) {
    test::ScratchDir dir;
    try {
        ZipWriter writer(dir / "HelpData.Dat", dir / "0000AAAA.0AA");
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find(dir / "0000AAAA.0AA"), std::string::npos);
    }
}

} // namespace
} // namespace paginor
