// Makes the fuzz targets' seeds from the sample book, compiled as an author would compile it
// (enciphered pages, a password, printing off, a click sound): the e-book (a bare launcher and
// a few bytes stand in for the programs), its PAGSET.CFG, the compiler's FOLIVANT.INI, its pages
// plain and enciphered, and lines of a page plain and enciphered; and an X server's first
// answer and machine code, which have nothing to do with the book. Each target's seeds go into a
// folder of the target's name.
//
//     make_fuzz_seeds SAMPLE_BOOK OUT_DIR
#include "book_stub.h"
#include "compile_book.h"
#include "extraction.h"
#include "files.h"
#include "line_cipher.h"
#include "page_files.h"
#include "page_filter.h"
#include "signatures.h"
#include "text.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdlib.h>

namespace {

namespace fs = std::filesystem;
using namespace paginor;

// Goes on wherever the compile asks, and shows only what went wrong.
class GoOn : public Dialogs {
public:
    void Message(MessageKind kind, const std::string&, const std::string& text) override {
        if (kind == MessageKind::Warning || kind == MessageKind::Error)
            std::cerr << text << "\n";
    }
    bool Question(MessageKind, const std::string&, const std::string&) override { return true; }
    std::optional<std::string> Input(const std::string&, const std::string&, const std::string&,
                                     Echo) override {
        return std::nullopt;
    }
};

std::string Folder(const std::string& parent, const std::string& name) {
    const std::string dir = parent + name + "/";
    fs::create_directories(dir);
    return dir;
}

// A launcher as small as the stub's reader takes one: an ELF header alone, whose section
// headers (none) begin where it ends.
std::string Launcher() {
    std::string elf = StubSignature();
    elf.resize(64, '\0');
    elf[0x20] = 64; // program headers (none) after it
    elf[0x28] = 64; // section headers (none) after it
    elf[0x36] = 56; // the size of a program header
    return elf;
}

// The compiler file as the e-book layout finds the viewer in it: two program images, the
// compiler's a signature and a few bytes, then the stub with a launcher and a few bytes as its
// viewer.
std::string CompilerFile(const std::string& work) {
    const std::string file = work + "bindwork";
    ReplaceFileAtomically(file, StubSignature() + std::string(512, 'c') +
                                    ViewerStub(Launcher(), "viewer"));
    return file;
}

std::string CompileSampleBook(const std::string& sampleBook, const std::string& work,
                              const std::string& settingsFile) {
    // A copy without the pictures, which would only make the seed larger.
    const std::string source = work + "sample-book";
    fs::copy(sampleBook, source, fs::copy_options::recursive);
    fs::remove_all(source + "/images");

    CompilerSettings settings;
    settings.sourceDir = source;
    settings.targetFile = work + "lantern-keeper.exe";
    settings.caption = "The Lantern Keeper's Notebook";
    settings.passwordRequired = true;
    settings.password = "lantern";
    settings.printing = false;
    settings.encrypt = true;
    settings.size = ViewerSize::Pixels;
    settings.clickSoundFile = source + "/sounds/click.wav";
    settings.noFocusPictures[0] = "back.gif";
    std::vector<SourceFile> files;
    GoOn dialogs;
    CompileReport report;
    const CompileEnd end = CompileBook(
        settings, files, {settingsFile, CompilerFile(work), ""}, dialogs,
        [](const std::string&, double) { return true; }, report);
    if (end != CompileEnd::Written)
        throw FileError("The sample book in " + sampleBook + " did not compile");
    return settings.targetFile;
}

void MakeSeeds(const std::string& sampleBook, const std::string& out, const std::string& work) {
    for (const char* target :
         {"archive", "extraction", "stub", "config", "settings", "page_filter", "line_cipher",
          "page_origins", "page_text", "page_references", "x11_setup", "branch_filter"})
        fs::remove_all(out + target);
    const std::string ebook =
        CompileSampleBook(sampleBook, work, Folder(out, "settings") + "FOLIVANT.INI");
    for (const char* target : {"archive", "extraction", "stub"})
        fs::copy_file(ebook, Folder(out, target) + FilePart(ebook));

    GoOn dialogs;
    const std::string pages = Folder(out, "page_filter");
    for (const std::string& file :
         ExtractArchive(ebook, Folder(work, "extracted"), dialogs).files) {
        const std::string name = FilePart(file);
        if (name == ConfigFileBaseName)
            fs::copy_file(file, Folder(out, "config") + name);
        else if (Contains(name, ".html"))
            fs::copy_file(file, pages + "enciphered-" + name);
    }
    for (const char* page : {"extras/keepers-log.html", "extras/private-notes.html"})
        fs::copy_file(sampleBook + "/" + page, pages + FilePart(page));
    // The book's pages as written: their text, navigation and tables of contents.
    for (const char* page :
         {"index.html", "extras/contents.html", "chapters/chapter1.html", "extras/frames.html"})
        fs::copy_file(sampleBook + "/" + page, Folder(out, "page_text") + FilePart(page));

    // Addresses as pages write them: a host byte (the book, the opened folder), a byte for the
    // root fallback, then the path.
    const std::string addresses = Folder(out, "page_origins");
    int address = 0;
    const auto seed = [&](char host, char fallback, const std::string& path) {
        ReplaceFileAtomically(addresses + "address-" + std::to_string(++address),
                              std::string{host, fallback} + path);
    };
    seed(0, 0, "/index.html");
    seed(0, 1, "/CHAPTERS/one.html");
    seed(0, 0, "/chapters/../../secret.txt");
    seed(0, 3, "/chapters/out.html");
    seed(1, 0, "/inner/up/secret.txt");
    seed(1, 4, "/../opened-other/secret.txt");

    // Pages and style sheets whose references the link check follows.
    const std::string references = Folder(out, "page_references");
    for (const auto& entry : fs::recursive_directory_iterator(sampleBook)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && (Contains(name, ".htm") || Contains(name, ".css")))
            fs::copy_file(entry.path(), references + name, fs::copy_options::overwrite_existing);
    }

    // An X server's first answer, accepting, with one screen of TrueColor, for screen 0.
    std::string answer;
    const auto add = [&answer](std::initializer_list<uint32_t> values, int bytes) {
        for (const uint32_t value : values)
            for (int i = 0; i < bytes; ++i)
                answer += static_cast<char>(value >> (8 * i) & 0xff);
    };
    add({1, 0}, 1);
    add({11, 0, 29}, 2);                              // version, 4-byte words that follow
    add({12000000, 0x400000, 0x1fffff, 256}, 4);      // release, identifiers, motion buffer
    add({4, 65535}, 2);                               // vendor's length, longest request
    add({1, 1, 0, 0, 32, 32, 8, 255, 0, 0, 0, 0}, 1); // screens, formats, orders, keys
    answer += "Xorg";
    add({24, 32, 32, 0, 0, 0, 0, 0}, 1);   // a pixmap format
    add({0x100, 0x20, 0xffffff, 0, 0}, 4); // root, colour map, white, black, events
    add({800, 600, 200, 150, 1, 1}, 2);    // sizes, colour maps
    add({0x21}, 4);                        // the root visual
    add({0, 0, 24, 1, 24, 0}, 1);          // backing, depth, one depth of 24
    add({1, 0, 0}, 2);                     // its visual
    add({0x21}, 4);
    add({4, 8}, 1); // TrueColor
    add({256}, 2);
    add({0xff0000, 0xff00, 0xff, 0}, 4);
    ReplaceFileAtomically(Folder(out, "x11_setup") + "answer", std::string(1, '\0') + answer);

    // Machine code with its calls and jumps: the start of this program, decoded in parts of 5.
    std::string code = ReadFileBytes("/proc/self/exe");
    code.resize(std::min<size_t>(code.size(), 64 << 10));
    ReplaceFileAtomically(Folder(out, "branch_filter") + "code", std::string(1, '\4') + code);

    // A few lines of the page with a page password, its comment among them, plain and
    // enciphered: the cipher is its own inverse, so both are its input.
    const std::string lines = Folder(out, "line_cipher");
    int number = 0;
    for (const std::string& line : ReadPageLines(sampleBook + "/extras/keepers-log.html")) {
        if (TrimBlanks(line).empty() || (number >= 4 && !IsPagePasswordComment(line)))
            continue;
        ++number;
        ReplaceFileAtomically(lines + "line-" + std::to_string(number), line);
        ReplaceFileAtomically(lines + "enciphered-" + std::to_string(number), EncipherLine(line));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "Usage: make_fuzz_seeds SAMPLE_BOOK OUT_DIR\n";
        return 2;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string work = std::string(tmp && *tmp ? tmp : "/tmp") + "/paginor-seeds-XXXXXX";
    if (!::mkdtemp(work.data())) {
        std::perror(work.c_str());
        return 1;
    }
    int code = 0;
    try {
        MakeSeeds(argv[1], std::string(argv[2]) + "/", work + "/");
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        code = 1;
    }
    fs::remove_all(work);
    return code;
}
