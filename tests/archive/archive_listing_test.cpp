#include "archive_listing.h"
#include "files.h"
#include "scratch_dir.h"
#include "zip_fixture.h"
#include "zip_writer.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace paginor {
namespace {

TEST(ListArchive, ChecksEveryEntryWithoutWritingAnything) {
    test::ScratchDir dir;
    const std::string book =
        dir.Write("book", "viewer image" + test::HandMadeArchive({
                                               {"index.html", "<html></html>"},
                                               test::FixtureEntry("bad.html", "text").WithCrc(1),
                                               {"../escape", "x"},
                                               {"secret", "x", 8, 3},
                                               {"stored.txt", "plain", 0, 0},
                                           }));
    const ArchiveListing listing = ListArchive(book);
    EXPECT_TRUE(listing.found);
    EXPECT_FALSE(listing.cutShort);
    EXPECT_FALSE(listing.Intact());
    const std::vector<std::tuple<std::string, uint32_t, EntryProblem>> expected = {
        {"index.html", 13, EntryProblem::None},     {"bad.html", 4, EntryProblem::BadCrc},
        {"../escape", 1, EntryProblem::UnsafeName}, {"secret", 1, EntryProblem::Encrypted},
        {"stored.txt", 5, EntryProblem::None},
    };
    ASSERT_EQ(listing.entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(listing.entries[i].name, std::get<0>(expected[i]));
        EXPECT_EQ(listing.entries[i].size, std::get<1>(expected[i]));
        EXPECT_EQ(listing.entries[i].problem, std::get<2>(expected[i])) << i;
    }
    EXPECT_EQ(dir.Read("book").size(), std::filesystem::file_size(book));
}

TEST(ListArchive, SoundOnlyWhenFoundCompleteAndUndamaged) {
    test::ScratchDir dir;
    const std::string archive = test::HandMadeArchive({{"a.html", "a"}});
    EXPECT_TRUE(ListArchive(dir.Write("good", "image" + archive)).Intact());
    EXPECT_FALSE(ListArchive(dir.Write("none", "image")).found);
    const ArchiveListing cut = ListArchive(dir.Write("cut", "image" + archive.substr(0, 40)));
    EXPECT_TRUE(cut.found);
    EXPECT_FALSE(cut.Intact());
}

// One change to a small book, and what the listing must then say of it: no change goes
// unnoticed, whatever it hits.
struct DamageCase {
    const char* label;
    std::function<void(std::string& archive)> damage;
    std::vector<std::pair<std::string, EntryProblem>> entries;
    DirectoryProblem directory;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.label;
}

class DamagedBook : public testing::TestWithParam<DamageCase> {};

const std::string kConfig = "[Security]\r\nPrinting=0\r\n";

// The offset of the local header of the entry whose name first occurs in the archive.
size_t LocalHeader(const std::string& archive, const std::string& name) {
    return archive.find(name) - 30;
}

// The offset of the central header of the entry: its name's second occurrence.
size_t CentralHeader(const std::string& archive, const std::string& name) {
    return archive.find(name, archive.find(name) + 1) - 46;
}

TEST_P(DamagedBook, IsNeverCalledIntact) {
    const DamageCase& c = GetParam();
    std::string archive = test::HandMadeArchive({
        {"0000AAAA.0AA", std::string(1024, 'm')},
        {"index.html", "<html>start</html>"},
        {"PAGSET.CFG", kConfig},
        {"end.html", "<html>end</html>"},
    });
    c.damage(archive);
    test::ScratchDir dir;
    const ArchiveListing listing = ListArchive(dir.Write("book", "viewer image" + archive));
    EXPECT_TRUE(listing.found);
    EXPECT_FALSE(listing.Intact());
    EXPECT_EQ(listing.directory, c.directory);
    std::vector<std::pair<std::string, EntryProblem>> entries;
    for (const ListedEntry& entry : listing.entries)
        entries.emplace_back(entry.name, entry.problem);
    EXPECT_EQ(entries, c.entries);
}

using P = EntryProblem;

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedBook,
    testing::Values(DamageCase{"ConfigLocalSignature",
                               [](std::string& a) { a[LocalHeader(a, "PAGSET.CFG") + 3] ^= 1; },
                               {{"0000AAAA.0AA", P::None},
                                {"index.html", P::None},
                                {"PAGSET.CFG", P::NotReached},
                                {"end.html", P::NotReached}},
                               DirectoryProblem::EntriesAstray},
                    DamageCase{
                        "ConfigLocalName",
                        [](std::string& a) { a[LocalHeader(a, "PAGSET.CFG") + 30 + 9] = 'X'; },
                        {{"0000AAAA.0AA", P::None},
                         {"index.html", P::None},
                         {"PAGSET.CFX", P::NotAsInDirectory},
                         {"end.html", P::None}},
                        DirectoryProblem::None},
                    DamageCase{"ConfigLocalCrc",
                               [](std::string& a) { a[LocalHeader(a, "PAGSET.CFG") + 14] ^= 1; },
                               {{"0000AAAA.0AA", P::None},
                                {"index.html", P::None},
                                {"PAGSET.CFG", P::NotAsInDirectory},
                                {"end.html", P::None}},
                               DirectoryProblem::None},
                    DamageCase{"LocalCompressedSize",
                               [](std::string& a) { ++a[LocalHeader(a, "end.html") + 18]; },
                               {{"0000AAAA.0AA", P::None},
                                {"index.html", P::None},
                                {"PAGSET.CFG", P::None},
                                {"end.html", P::NotAsInDirectory}},
                               DirectoryProblem::EntriesAstray},
                    DamageCase{"CentralName",
                               [](std::string& a) { a[CentralHeader(a, "index.html") + 46] = 'X'; },
                               {{"0000AAAA.0AA", P::None},
                                {"index.html", P::NotAsInDirectory},
                                {"PAGSET.CFG", P::None},
                                {"end.html", P::None}},
                               DirectoryProblem::None},
                    DamageCase{"CentralOffset",
                               [](std::string& a) { a[CentralHeader(a, "PAGSET.CFG") + 42] ^= 1; },
                               {{"0000AAAA.0AA", P::None},
                                {"index.html", P::None},
                                {"PAGSET.CFG", P::NotAsInDirectory},
                                {"end.html", P::None},
                                {"PAGSET.CFG", P::NotReached}},
                               DirectoryProblem::None},
                    DamageCase{"EntryCountOfTheEndRecord",
                               [](std::string& a) {
                                   ++a[a.size() - 22 + 8];
                                   ++a[a.size() - 22 + 10];
                               },
                               {{"0000AAAA.0AA", P::None},
                                {"index.html", P::None},
                                {"PAGSET.CFG", P::None},
                                {"end.html", P::None}},
                               DirectoryProblem::Damaged},
                    DamageCase{"EndRecordCutOff",
                               [](std::string& a) { a.resize(a.size() - 22); },
                               {{"0000AAAA.0AA", P::None},
                                {"index.html", P::None},
                                {"PAGSET.CFG", P::None},
                                {"end.html", P::None}},
                               DirectoryProblem::Missing},
                    DamageCase{"MarkerBeforeTheFirstSignature",
                               [](std::string& a) { a[LocalHeader(a, "0000AAAA.0AA") + 6] ^= 1; },
                               {{"index.html", P::None},
                                {"PAGSET.CFG", P::None},
                                {"end.html", P::None},
                                {"0000AAAA.0AA", P::NotReached}},
                               DirectoryProblem::None}),
    [](const testing::TestParamInfo<DamageCase>& p) { return p.param.label; });

// Highly compressed entries: their last compressed bytes are taken in long before the last
// bytes come out.
TEST(ListArchive, ReadsEntriesThatExpandManyTimesOver) {
    test::ScratchDir dir;
    const std::string archive = dir / "archive";
    {
        ZipWriter writer(archive, 0);
        for (const size_t size : {size_t(65536), size_t(2) << 20, size_t(5) << 20}) {
            const std::string name = "fill-" + std::to_string(size);
            const std::string bytes = "[Security]\r\nPrinting=0\r\n" + std::string(size, ';');
            writer.AddBytes(name, bytes, 0);
            writer.AddFile(dir.Write(name, bytes), name + ".file");
        }
        writer.Finish();
    }
    const ArchiveListing listing = ListArchive(dir.Write("book", "image" + ReadFileBytes(archive)));
    EXPECT_TRUE(listing.Intact());
    for (const ListedEntry& entry : listing.entries)
        EXPECT_EQ(entry.problem, EntryProblem::None) << entry.name;
}

TEST(ListArchive, DeflateStreamMustEndExactlyAtTheCompressedSize) {
    test::ScratchDir dir;
    const std::string deflated = test::Deflated("page");
    const ArchiveListing listing = ListArchive(dir.Write(
        "book", "image" + test::HandMadeArchive({
                              test::FixtureEntry("a.html", "page").WithData(deflated + "xyz"),
                              {"b.html", "next"},
                          })));
    ASSERT_EQ(listing.entries.size(), 2u);
    EXPECT_EQ(listing.entries[0].problem, EntryProblem::DataAfterStream);
    EXPECT_EQ(listing.entries[1].problem, EntryProblem::None);
    EXPECT_EQ(listing.directory, DirectoryProblem::None);
}

} // namespace
} // namespace paginor
