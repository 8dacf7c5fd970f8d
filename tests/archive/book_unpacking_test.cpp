// Unpacking on a thread of its own while the viewer asks for single files: a file awaited must
// be complete, the last of two entries of one path must win whoever gets to which first,
// stopping early must leave nothing the clean-up cannot remove, and every problem must be told
// as the extraction in one go tells it.
#include "book_unpacking.h"
#include "config_format.h"
#include "extraction.h"
#include "files.h"
#include "sample_bytes.h"
#include "scratch_dir.h"
#include "scripted_dialogs.h"
#include "zip_fixture.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>

namespace paginor {
namespace {

namespace fs = std::filesystem;
using test::FixtureEntry;
using test::HandMadeArchive;

const std::string kStub = std::string(3000, '\x7f') + "viewer image";
constexpr int kPages = 300;

std::string PageName(int i) {
    return "Pages/Page" + std::to_string(i) + ".html";
}

class BookUnpackingTest : public testing::Test {
protected:
    BookUnpackingTest() { fs::create_directory(ext_); }

    // Settings and many pages, so that the thread is still at work when a late one is asked
    // for.
    std::string LargeBook() {
        std::vector<FixtureEntry> entries = {{std::string(ConfigFileBaseName), "settings"}};
        for (int i = 0; i < kPages; ++i)
            entries.push_back({PageName(i), test::Text(20000 + i)});
        return dir_.Write("book", kStub + HandMadeArchive(entries));
    }

    BookUnpacking::Report Reporter() {
        return [this](const std::string&, const std::string& text) {
            const std::lock_guard<std::mutex> lock(mutex_);
            reports_.push_back(text);
        };
    }

    std::vector<std::string> Reports() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return reports_;
    }

    test::ScratchDir dir_;
    const std::string ext_ = dir_ / "ext/";
    mutable std::mutex mutex_;
    std::vector<std::string> reports_;
};

TEST_F(BookUnpackingTest, AFileAwaitedBeforeTheWalkReachesItIsComplete) {
    for (const bool threadFirst : {false, true}) {
        BookUnpacking unpacking(LargeBook(), ext_, Reporter());
        ASSERT_EQ(unpacking.Files().size(), kPages + 1u);
        EXPECT_EQ(unpacking.Files().back(), ext_ + "pages/Page299.html");
        EXPECT_TRUE(unpacking.UnpackSettings());
        if (threadFirst)
            unpacking.StartUnpacking();
        // Another letter case and a detour, as a page's link may write it.
        unpacking.Await(ext_ + "PAGES/./x/../page299.HTML");
        EXPECT_EQ(ReadFileBytes(ext_ + "pages/Page299.html"), test::Text(20299)) << threadFirst;
        unpacking.Await(ext_ + "pages/no-such-page.html"); // returns at once
        EXPECT_FALSE(fs::exists(ext_ + "pages/no-such-page.html"));

        unpacking.AwaitAll();
        ASSERT_TRUE(unpacking.Done());
        const Extraction result = unpacking.Result();
        EXPECT_EQ(result.files, unpacking.Files()); // in archive order, whoever wrote them
        for (int i = 0; i < kPages; ++i)
            ASSERT_EQ(ReadFileBytes(ext_ + "pages/Page" + std::to_string(i) + ".html"),
                      test::Text(20000 + i));
        EXPECT_TRUE(result.intact);
        EXPECT_TRUE(Reports().empty());
        RemoveExtractedFiles(unpacking.Stop(), ext_);
        EXPECT_TRUE(fs::is_empty(ext_));
    }
}

TEST_F(BookUnpackingTest, TheLastEntryOfAPathWinsWhicheverIsUnpackedFirst) {
    const std::string book = dir_.Write(
        "book",
        kStub + HandMadeArchive(
                    {{"a.html", "old"}, {"b.html", "b"}, {"A.html", "case"}, {"a.html", "new"}}));
    for (const bool awaitFirst : {true, false}) {
        BookUnpacking unpacking(book, ext_, Reporter());
        if (awaitFirst)
            unpacking.Await(ext_ + "a.html");
        unpacking.StartUnpacking();
        unpacking.AwaitAll();
        EXPECT_EQ(ReadFileBytes(ext_ + "a.html"), "new") << awaitFirst;
        EXPECT_EQ(ReadFileBytes(ext_ + "A.html"), "case") << awaitFirst;
        RemoveExtractedFiles(unpacking.Stop(), ext_);
    }
}

TEST_F(BookUnpackingTest, QuittingMidWalkLeavesNothingAfterTheCleanUp) {
    for (const bool awaitOne : {false, true}) {
        BookUnpacking unpacking(LargeBook(), ext_, Reporter());
        unpacking.StartUnpacking();
        if (awaitOne)
            unpacking.Await(ext_ + "pages/Page150.html");
        RemoveExtractedFiles(unpacking.Stop(), ext_);
        // A page still asked for while the book ends is not written again.
        unpacking.Await(ext_ + "pages/Page299.html");
        EXPECT_TRUE(fs::is_empty(ext_)) << awaitOne;
        EXPECT_TRUE(Reports().empty());
    }
}

// A box that tells a problem lets the reader go on meanwhile: whatever then needs the whole
// book (a file handed over, the search) waits for it, and must not wait for an entry the box
// holds up.
TEST_F(BookUnpackingTest, TheWholeBookAwaitedWhileAProblemIsToldIsUnpacked) {
    std::vector<FixtureEntry> entries = {{std::string(ConfigFileBaseName), "settings"},
                                         FixtureEntry("bad.html", "x").WithCrc(1)};
    for (int i = 0; i < 50; ++i)
        entries.push_back({PageName(i), test::Text(1000 + i)});
    const std::string book = dir_.Write("book", kStub + HandMadeArchive(entries));
    std::atomic<bool> told{false};
    std::unique_ptr<BookUnpacking> unpacking;
    unpacking = std::make_unique<BookUnpacking>(
        book, ext_, [&](const std::string& caption, const std::string& text) {
            Reporter()(caption, text);
            if (!told.exchange(true))
                unpacking->AwaitAll();
        });
    unpacking->UnpackAll();
    ASSERT_TRUE(unpacking->Done());
    EXPECT_EQ(unpacking->Result().files.size(), 52u);
    EXPECT_EQ(ReadFileBytes(ext_ + "pages/Page49.html"), test::Text(1049));
    EXPECT_EQ(Reports().size(), 1u);
    RemoveExtractedFiles(unpacking->Stop(), ext_);
}

// Each book unpacked in one go (ExtractArchive) and with its last file asked for first, the
// rest on the thread: the same messages in the same order, and the same result.
TEST_F(BookUnpackingTest, ProblemsFoundByTheThreadAreToldAsTheExtractionTellsThem) {
    const FixtureEntry settings(std::string(ConfigFileBaseName), "settings");
    const std::string good = HandMadeArchive({settings, {"good.html", "fine"}});
    const struct {
        const char* what;
        std::string archive;
        std::string last; // the file asked for first
    } cases[] = {
        {"a damaged entry and a refused name",
         HandMadeArchive({settings,
                          {"good.html", "fine"},
                          FixtureEntry("bad.html", "x").WithCrc(1),
                          {"../out.html", "climbs"},
                          {"last.html", "last"}}),
         "last.html"},
        {"an entry longer than it says",
         HandMadeArchive(
             {settings, FixtureEntry("long.html", "too long").WithSize(3), {"last.html", "last"}}),
         "last.html"},
        {"a book cut inside its last entry", good.substr(0, good.size() - 30), "good.html"},
    };
    for (const auto& c : cases) {
        const std::string book = dir_.Write("book", kStub + c.archive);
        test::ScriptedDialogs inOneGo;
        const Extraction expected = ExtractArchive(book, ext_, inOneGo);
        RemoveExtractedFiles(expected.files, ext_);
        ASSERT_FALSE(inOneGo.MessageTexts().empty()) << c.what;

        reports_.clear();
        BookUnpacking unpacking(book, ext_, Reporter());
        unpacking.UnpackSettings();
        unpacking.Await(ext_ + c.last);
        unpacking.StartUnpacking();
        unpacking.AwaitAll();
        const Extraction result = unpacking.Result();
        EXPECT_EQ(Reports(), inOneGo.MessageTexts()) << c.what;
        EXPECT_EQ(result.files, expected.files) << c.what;
        EXPECT_EQ(result.damagedFiles, expected.damagedFiles) << c.what;
        EXPECT_EQ(result.intact, expected.intact) << c.what;
        EXPECT_EQ(result.configDamaged, expected.configDamaged) << c.what;
        RemoveExtractedFiles(unpacking.Stop(), ext_);
    }
}

// The viewer reads the headers on another thread while it starts: whatever they show is still
// told by the unpacking, in the extraction's order, and only a book the extraction refuses is
// refused (entries that stray from the directory are told at the end, not refused at once).
TEST_F(BookUnpackingTest, HeadersReadAheadOnAnotherThreadTellWhatTheExtractionTells) {
    const FixtureEntry settings(std::string(ConfigFileBaseName), "settings");
    const std::string good = HandMadeArchive({settings, {"good.html", "fine"}});
    std::string astray = HandMadeArchive({settings, {"a.html", "a"}, {"end.html", "end"}});
    ++astray[astray.rfind("end.html", astray.find(std::string("PK\x01\x02", 4))) - 30 + 18];
    const struct {
        const char* what;
        std::string archive;
        bool refused;
    } cases[] = {
        {"an intact book", good, false},
        {"a damaged entry and a refused name",
         HandMadeArchive({settings,
                          {"good.html", "fine"},
                          FixtureEntry("bad.html", "x").WithCrc(1),
                          {"../out.html", "climbs"}}),
         false},
        {"entries that stray from the directory", astray, false},
        {"a book without its directory", good.substr(0, good.size() - 1), true},
        {"no archive at all", "", false},
    };
    for (const auto& c : cases) {
        const std::string book = dir_.Write("book", kStub + c.archive);
        test::ScriptedDialogs inOneGo;
        const Extraction expected = ExtractArchive(book, ext_, inOneGo);
        RemoveExtractedFiles(expected.files, ext_);

        reports_.clear();
        BookHeaders headers;
        std::thread([&] { headers = ReadBookHeaders(book); }).join();
        BookUnpacking unpacking(std::move(headers), ext_, Reporter());
        unpacking.UnpackAll();
        const Extraction result = unpacking.Result();
        EXPECT_EQ(Reports(), inOneGo.MessageTexts()) << c.what;
        EXPECT_EQ(result.files, expected.files) << c.what;
        EXPECT_EQ(result.intact, expected.intact) << c.what;
        EXPECT_EQ(result.configDamaged, c.refused) << c.what;
        EXPECT_EQ(expected.configDamaged, c.refused) << c.what;
        RemoveExtractedFiles(unpacking.Stop(), ext_);
    }
}

} // namespace
} // namespace paginor
