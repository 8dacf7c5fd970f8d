#include "book_stub.h"
#include "files.h"
#include "list_command.h"
#include "sample_bytes.h"
#include "scratch_dir.h"
#include "zip_fixture.h"

#include <gtest/gtest.h>
#include <sstream>
#include <sys/mman.h>

namespace paginor {
namespace {

// A launcher as the stub's reader finds its end: an ELF header whose section headers end the
// image, then bytes standing in for the code.
std::string Launcher(size_t size) {
    std::string elf = test::RandomBytes(size, 5);
    const std::string start("\x7f"
                            "ELF\x02\x01\x01\x03\0\0\0\0\0\0\0\0",
                            16);
    elf.replace(0, start.size(), start);
    for (size_t i = 0; i < 8; ++i) {
        elf[0x20 + i] = static_cast<char>(0x40 >> (8 * i)); // program headers after this one
        elf[0x28 + i] = static_cast<char>(size >> (8 * i)); // section headers from `size` on
    }
    elf.replace(0x36, 8, std::string("\x38\0\0\0\x40\0\0\0", 8)); // none of either
    return elf;
}

const std::string kViewer = test::RandomBytes(5000, 6);
const std::string kArchive = test::HandMadeArchive({{"index.html", "<p>start</p>"}});

class BookStubTest : public testing::Test {
protected:
    std::string Book(const std::string& bytes) { return dir_.Write("book", bytes); }

    test::ScratchDir dir_;
    const std::string stub_ = ViewerStub(Launcher(700), kViewer);
};

TEST_F(BookStubTest, WhatTheBuildWritesIsReadCheckedAndCopied) {
    const std::string book = Book(stub_ + kArchive);
    const std::optional<BookStub> stub = ReadBookStub(book);
    ASSERT_TRUE(stub);
    EXPECT_EQ(stub->launcherSize, 700u);
    EXPECT_EQ(stub->viewerSize, kViewer.size());
    EXPECT_EQ(stub->runtimeSize, 0u);
    EXPECT_EQ(stub->End(), stub_.size());
    EXPECT_EQ(ArchiveSearchStart(book), stub_.size());
    EXPECT_EQ(CheckBookStub(book), StubProblem::None);

    const Descriptor copy(::memfd_create("viewer", MFD_CLOEXEC));
    CopyCheckedViewer(book, *stub, copy.get());
    EXPECT_EQ(ReadFileBytes("/proc/self/fd/" + std::to_string(copy.get())), kViewer);
}

// One byte changed anywhere in the program part, a header that names more than the file holds,
// or a file that is no program: each is told apart, and no damaged viewer is handed over.
TEST_F(BookStubTest, DamageAnywhereInTheProgramPartIsFound) {
    const size_t header = 700;
    const auto changed = [&](size_t at) {
        std::string bytes = stub_ + kArchive;
        bytes[at] ^= 0x20;
        return bytes;
    };
    const struct {
        const char* label;
        std::string bytes;
        StubProblem problem;
    } cases[] = {
        {"a byte of the launcher", changed(300), StubProblem::Damaged},
        {"the launcher's section header offset", changed(0x28), StubProblem::NoHeader},
        {"the magic", changed(header + 8), StubProblem::NoHeader},
        {"the viewer's size", changed(header + 16), StubProblem::Damaged},
        {"the runtime's size", changed(header + 24), StubProblem::Damaged},
        {"the viewer's size beyond the file", changed(header + 20), StubProblem::CutShort},
        {"the digest", changed(header + 40), StubProblem::Damaged},
        {"a byte of the viewer", changed(header + 64 + 2500), StubProblem::Damaged},
        {"cut inside the viewer", stub_.substr(0, header + 64 + 100), StubProblem::CutShort},
        {"a bare archive", kArchive, StubProblem::NoProgram},
    };
    for (const auto& c : cases) {
        const std::string book = Book(c.bytes);
        EXPECT_EQ(CheckBookStub(book), c.problem) << c.label;
        const std::optional<BookStub> stub = ReadBookStub(book);
        EXPECT_EQ(stub.has_value(),
                  c.problem != StubProblem::NoHeader && c.problem != StubProblem::NoProgram)
            << c.label;
        if (!stub)
            continue;
        const Descriptor copy(::memfd_create("viewer", MFD_CLOEXEC));
        try {
            CopyCheckedViewer(book, *stub, copy.get());
            ADD_FAILURE() << c.label << ": copied";
        } catch (const FileError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Cannot start the viewer of " + book +
                          ": the book's program part is damaged: " + StubProblemText(c.problem))
                << c.label;
        }
    }
}

// "--list" calls a book intact only when its program part is: the archive alone may be whole.
TEST_F(BookStubTest, ListingReportsADamagedProgramPart) {
    std::ostringstream intact;
    EXPECT_EQ(ListCommand(Book(stub_ + kArchive), intact), 0) << intact.str();
    EXPECT_EQ(intact.str().find("program part"), std::string::npos) << intact.str();

    std::string bytes = stub_ + kArchive;
    bytes[700 + 64 + 10] ^= 1;
    std::ostringstream damaged;
    EXPECT_EQ(ListCommand(Book(bytes), damaged), 1);
    EXPECT_EQ(damaged.str(), "The book's program part is damaged: its bytes do not match the "
                             "digest the compiler recorded.\n"
                             "      Size  Status   Name\n"
                             "        12  ok       index.html\n"
                             "1 entries, 0 damaged.\n");
}

} // namespace
} // namespace paginor
